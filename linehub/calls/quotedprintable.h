#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qn {

// Quoted-printable as GMime's encoder writes it: soft breaks keep lines within 76 characters,
// a CR before LF is dropped, lines end in CR LF.
QByteArray EncodeQuotedPrintable(QByteArrayView data);

} // namespace qn
