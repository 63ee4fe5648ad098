/*
 * Reads the account table from a comma-separated file in the helper folder and answers lookups by
 * account name. Load(fileName) turns a missing file into an empty table and hands an opened file
 * to Load(QIODevice&). That overload reads the file whole through ReadWhole. Only after a full
 * read does it replace m_accounts with what Parse builds, so a failed or oversized read keeps the
 * previous table. FindAccount walks the table in file order, folding only A to Z to lower case
 * before comparing.
 */
#include "callpopup/basisaccounts.h"

#include "callpopup/boundedread.h"
#include "foundation/text/csvreader.h"
#include "foundation/files/folders.h"
#include "foundation/text/percentcodec.h"
#include "platform/system/systemfolders.h"

#include <QFile>

namespace qn {

namespace {

// Only a to z compare without case, as the lookup always did.
bool SameAccountName(const QString& a, const QString& b)
{
    // Folding maps each character to exactly one character, so names of different lengths can
    // never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        // Adding 32 turns 'A'..'Z' into 'a'..'z'. Every other character, 'Ä' for one, is compared
        // as it stands, so 'Ä' and 'ä' differ.
        if (x >= u'A' && x <= u'Z')
            x = QChar(x.unicode() + 32);
        if (y >= u'A' && y <= u'Z')
            y = QChar(y.unicode() + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QString HelperFolder()
{
    const QString folder = SystemFolders::commonDocuments() + QStringLiteral("/QN-ClientRoot/helper/");
    ForceFolder(folder); // not reported: the files are then simply not found
    return folder;
}

QString TBasisAccounts::FileName()
{
    return HelperFolder() + QStringLiteral("BasisAccounts.txt");
}

bool TBasisAccounts::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists()) {
        m_accounts.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return Load(file);
}

bool TBasisAccounts::Load(QIODevice& device)
{
    const std::optional<QByteArray> text = ReadWhole(device);
    if (!text)
        return false;
    m_accounts = Parse(*text);
    return true;
}

QList<TBasisACC> TBasisAccounts::Parse(const QByteArray& text)
{
    QList<TBasisACC> accounts;
    if (text.isEmpty())
        return accounts;
    TCSVReader reader(text, ',');
    for (reader.First(); !reader.Eof(); reader.Next()) {
        // A row without fields is skipped rather than turned into an account with every field
        // empty.
        if (reader.FieldCount() == 0)
            continue;
        TBasisACC account;
        // Only the exact decoded text "1" sets Signal; "0", an empty field or "true" leave it
        // false.
        account.Signal = DecodePercentEscapes(reader.GetField(0)) == u"1";
        account.WaveFile = DecodePercentEscapes(reader.GetField(1));
        account.Template = DecodePercentEscapes(reader.GetField(2));
        account.AccountName = DecodePercentEscapes(reader.GetField(3));
        accounts.append(account);
    }
    return accounts;
}

const TBasisACC* TBasisAccounts::FindAccount(const QString& name) const
{
    for (const TBasisACC& account : m_accounts) {
        if (SameAccountName(account.AccountName, name))
            return &account;
    }
    return nullptr;
}

} // namespace qn
