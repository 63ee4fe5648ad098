/*
 * Reads and writes the account list as CSV rows with one field per account column, converting each
 * field according to its column's kind. LoadFromStream clears the list and fills it from each
 * non-empty row. For each row it applies default colours and templates, cuts the sound file to its
 * bare name, and imports that file into the media folder. SaveToStream exports each account's
 * sound file beside the accounts file before writing its row and CR LF. SaveToFile goes through
 * QSaveFile, so the old file stays until the new one is committed.
 */
#include "linehub/accounts.h"

#include "foundation/ini/cipherkeys.h"
#include "foundation/text/csvreader.h"
#include "foundation/text/percentcodec.h"
#include "foundation/ini/rcx.h"
#include "foundation/text/win1252.h"
#include "linehub/colortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace qn {

Q_LOGGING_CATEGORY(lcAccounts, "qn.linehub.accounts")

namespace {

// The name after the last separator of either system: stored names must not lead elsewhere.
QString FileNameOf(const QString& path)
{
    // Takes the later of the last '/' and the last '\\', so either separator counts; with neither,
    // cut is -1 and the whole path stays. "..\\..\\a.wav" gives "a.wav", and ".." gives an empty
    // name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

bool IsRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool SameFile(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a missing file, so a missing a never counts as the same file,
    // even against an equally missing b.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString TAccounts::BuiltInTemplate()
{
    return QStringLiteral(R"(<FONT  color="#000099FF" size="20" face="Tahoma"><B>[NAME]</FONT><BR></B>)"
                          R"(<FONT  color="#000099FF" size="10" face="Tahoma"><IND x="20"><b>[CALLFROM]</b>)");
}

QString TAccounts::BuiltInSmallTemplate()
{
    return QStringLiteral(R"(<FONT  color="#000099FF" size="14" face="Tahoma"><B>[NAME]</FONT><BR></B>)"
                          R"(<IMG src="idx:2" align="middle"><FONT  color="#000099FF" size="10" face="Tahoma">)"
                          R"(<IND x="22"><b>[CALLFROM]</b><BR><IND x="20">Account:[CALLTO])");
}

TAccounts::TAccounts()
    : m_cipherKey(AccountsCipherKey())
{
}

void TAccounts::SetDefaultTemplates(const QString& large, const QString& small)
{
    m_defaultTemplate = large;
    m_defaultSmallTemplate = small;
}

QString TAccounts::GetDefaultTemplate() const
{
    // Empty means unset, so SetDefaultTemplates with empty texts brings back the built-in
    // templates.
    return m_defaultTemplate.isEmpty() ? BuiltInTemplate() : m_defaultTemplate;
}

QString TAccounts::GetDefaultSmallTemplate() const
{
    return m_defaultSmallTemplate.isEmpty() ? BuiltInSmallTemplate() : m_defaultSmallTemplate;
}

void TAccounts::LoadFromFile()
{
    QFile file(m_filePath);
    QByteArray bytes;
    // A file that cannot be opened gives no bytes, so the load below still clears the list; only
    // an existing but unreadable file is logged.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else if (file.exists())
        qCWarning(lcAccounts) << "accounts file not readable:" << m_filePath;
    LoadFromStream(bytes);
}

void TAccounts::LoadFromStream(const QByteArray& bytes)
{
    // Loading replaces the list rather than appending to it.
    Clear();
    TCSVReader reader(bytes, ',');
    for (reader.First(); !reader.Eof(); reader.Next()) {
        if (reader.FieldCount() == 0)
            continue; // an empty line holds no account
        TACC account = ReadRow(reader);
        ApplyDefaults(account);
        // The sound name is cut to its last part before import, so "..\\x.wav" can only mean
        // x.wav; if no import happens the bare name stays.
        account.SetText(accountcol::kSoundFile, FileNameOf(account.SoundFile()));
        ImportMedia(account);
        m_accounts.push_back(std::move(account));
    }
}

TACC TAccounts::ReadRow(const TCSVReader& reader) const
{
    TACC account;
    // Fields are fetched by column index for every column, whatever the row's length.
    for (int column = 0; column < accountcol::kCount; ++column) {
        const QByteArray field = reader.GetFieldBytes(column);
        switch (AccountColumnKind(column)) {
        case TAccountColumnKind::Flag:
            // Only the exact field 1 is true; 0, empty or any other text is false.
            account.SetFlag(column, field == "1");
            break;
        case TAccountColumnKind::Integer:
            // trimmed lets spaces surround the digits, so " 42 " reads as 42.
            account.SetNumber(column, field.trimmed().toInt()); // 0 when not a number
            break;
        case TAccountColumnKind::Colour: {
            qint32 color = colors::kNone;
            // Text that StringToColor rejects becomes kNone; a colour that reads as 0 is turned
            // into kNone later by ApplyDefaults.
            if (!StringToColor(Win1252::decode(field), &color))
                color = colors::kNone;
            account.SetNumber(column, color);
            break;
        }
        case TAccountColumnKind::Text:
            // Percent escapes are undone on the raw bytes before Windows-1252 decoding, the
            // reverse of the order WriteRow uses.
            account.SetText(column, Win1252::decode(DecodePercentEscapes(field)));
            break;
        case TAccountColumnKind::QuotedText:
            account.SetText(column, Win1252::decode(DecodePercentEscapesQ(field)));
            break;
        case TAccountColumnKind::Enciphered:
            // Reading undoes percent escapes, then deciphers with m_cipherKey, then decodes
            // Windows-1252; WriteRow runs these in reverse, so another key yields other text.
            account.SetText(column, Win1252::decode(RCxDecryptString(DecodePercentEscapes(field), m_cipherKey)));
            break;
        }
    }
    return account;
}

QByteArray TAccounts::SaveToStream()
{
    QByteArray bytes;
    for (const TACC& account : m_accounts) {
        // Export runs before each row is written, so saving copies sound files into the accounts
        // folder as a side effect; no accounts give empty bytes.
        ExportMedia(account);
        bytes += WriteRow(account);
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray TAccounts::WriteRow(const TACC& account) const
{
    QByteArray row;
    for (int column = 0; column < accountcol::kCount; ++column) {
        QByteArray field;
        switch (AccountColumnKind(column)) {
        case TAccountColumnKind::Flag:
            field = account.Flag(column) ? "1" : "0";
            break;
        case TAccountColumnKind::Integer:
            field = QByteArray::number(account.Number(column));
            break;
        case TAccountColumnKind::Colour: {
            const qint32 color = account.Number(column);
            // Colour 0 is written as kNone's text, so a save never stores 0.
            field = ColorToString(color == 0 ? colors::kNone : color).toLatin1();
            break;
        }
        case TAccountColumnKind::Text: {
            const QString text =
                column == accountcol::kSoundFile ? FileNameOf(account.Text(column)) : account.Text(column);
            field = EncodePercentEscapes(Win1252::encode(text));
            break;
        }
        case TAccountColumnKind::QuotedText:
            field = EncodePercentEscapesQ(Win1252::encode(account.Text(column)));
            break;
        case TAccountColumnKind::Enciphered:
            field = EncodePercentEscapes(RCxEncryptString(Win1252::encode(account.Text(column)), m_cipherKey));
            break;
        }
        // A comma goes between fields and none after the last; QuoteCsvField quotes each field,
        // giving kCount quoted fields per row.
        if (column > 0)
            row += ',';
        row += QuoteCsvField(field);
    }
    return row;
}

bool TAccounts::SaveToFile()
{
    // SaveToStream runs first, so sound files are exported even when the file write then fails.
    const QByteArray bytes = SaveToStream();
    QDir().mkpath(AccountsFolder());
    QSaveFile file(m_filePath);
    // Owner access before the first byte: the file holds enciphered secrets.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcAccounts) << "accounts file not written:" << m_filePath << file.errorString();
        return false;
    }
    return true;
}

void TAccounts::EnsureDefaultAccount()
{
    // Only an empty list gets the default account, so repeated calls keep one.
    if (!m_accounts.empty())
        return;
    TACC account;
    account.SetFlag(accountcol::kSignal, true);
    ApplyDefaults(account);
    m_accounts.push_back(account);
}

void TAccounts::ApplyDefaults(TACC& account) const
{
    for (int column = 0; column < accountcol::kCount; ++column) {
        // Every colour column holding 0 becomes kNone.
        if (AccountColumnKind(column) == TAccountColumnKind::Colour && account.Number(column) == 0)
            account.SetNumber(column, colors::kNone);
    }
    // Templates are filled only when empty, so an account's own template is kept.
    if (account.SmallTemplate().isEmpty())
        account.SetText(accountcol::kSmallTemplate, GetDefaultSmallTemplate());
    if (account.LargeTemplate().isEmpty())
        account.SetText(accountcol::kLargeTemplate, GetDefaultTemplate());
}

QString TAccounts::AccountsFolder() const
{
    // The absolute folder of the accounts file; sound files are looked for there and exported
    // there.
    return QFileInfo(m_filePath).absolutePath();
}

void TAccounts::ImportMedia(TACC& account) const
{
    const QString name = FileNameOf(account.SoundFile());
    // Without a sound name, an accounts file path or a media folder, nothing is imported and the
    // sound name stays as it is.
    if (name.isEmpty() || m_filePath.isEmpty() || m_mediaFolder.isEmpty())
        return;
    const QString source = QDir(AccountsFolder()).filePath(name);
    // Only a regular file beside the accounts file is imported; a folder or a missing file is
    // skipped.
    if (!IsRegularFile(source))
        return;
    const QString target = QDir(m_mediaFolder).filePath(name);
    // When source and target are one file nothing is copied; otherwise an older target is removed
    // first, because QFile::copy does not overwrite.
    if (!SameFile(source, target)) {
        QFile::remove(target);
        // On a failed copy the account keeps the bare name, which ExportMedia then skips as not
        // absolute.
        if (!QFile::copy(source, target))
            return;
    }
    // The account now points at the absolute media copy, for example media/elsewhere.wav in the
    // tests.
    account.SetText(accountcol::kSoundFile, target);
}

void TAccounts::ExportMedia(const TACC& account) const
{
    const QString source = account.SoundFile();
    const QString name = FileNameOf(source);
    // Only an absolute path to an existing regular file is exported; a bare name left by a failed
    // import is skipped.
    if (name.isEmpty() || m_filePath.isEmpty() || !QFileInfo(source).isAbsolute() || !IsRegularFile(source))
        return;
    const QString target = QDir(AccountsFolder()).filePath(name);
    if (SameFile(source, target))
        return;
    // The copy replaces an older file of that name; a failed copy is not reported.
    QFile::remove(target);
    QFile::copy(source, target);
}

} // namespace qn
