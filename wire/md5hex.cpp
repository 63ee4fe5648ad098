/*
 * Hashes the text's Windows-1252 bytes with MD5 and returns the digest as upper-case hex.
 */
#include "wire/md5hex.h"

#include "foundation/text/win1252.h"

#include <QCryptographicHash>

namespace qn {

QString MD5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(Win1252::encode(text), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace qn
