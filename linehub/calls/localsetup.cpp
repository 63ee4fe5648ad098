/*
 * Keeps linehub's settings in one name=value text file below the client root. Load reads the file
 * as Windows-1252 into the public fields, and empty or unusable values fall back to their
 * defaults. Save writes every field back through a save file, so a failed write leaves the earlier
 * file. Load first calls MoveOldFile, which once per object pulls a file from the older place into
 * the current one. Values that may hold line breaks are flattened to "<br>" markers or percent
 * escapes so each stays on its own line.
 */
#include "linehub/calls/localsetup.h"

#include "foundation/files/atomicfile.h"
#include "foundation/text/percentcodec.h"
#include "foundation/files/stringlist.h"
#include "foundation/text/win1252.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>

namespace qn {

Q_LOGGING_CATEGORY(lcLocalSetup, "qn.linehub.localsetup")

namespace {

const QString kBreakMarker = QStringLiteral("<br>");

// A value must stay on its line: any line break becomes the marker.
QString OneLine(const QString& text)
{
    // CRLF is tried before a lone CR, so "a\r\nb" becomes "a<br>b" with one marker, not two.
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(kBreaks, kBreakMarker);
}

QString MarkersToBreaks(const QString& text)
{
    return QString(text).replace(kBreakMarker, QStringLiteral("\r\n"), Qt::CaseInsensitive);
}

int PortFromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Example: " 4711 " gives 4711. "x12" and "" fail to parse, while "70000" and "-5" parse but
    // lie outside 1..65535, so each of these gives kDefaultFritzPort.
    return ok ? TLocalSetup::PortOrDefault(port) : TLocalSetup::kDefaultFritzPort;
}

} // namespace

TLocalSetup::TLocalSetup(QString clientRoot)
    : m_clientRoot(std::move(clientRoot))
{
    // An empty root stays empty, so the setup folder is then relative to the working directory. A
    // root without a trailing slash gets one for the concatenations below.
    if (!m_clientRoot.isEmpty() && !m_clientRoot.endsWith(QLatin1Char('/')))
        m_clientRoot += QLatin1Char('/');
}

QString TLocalSetup::GetSetupFolder() const
{
    const QString folder = m_clientRoot + QStringLiteral("TAPI/Setup/");
    QDir().mkpath(folder);
    return folder;
}

QString TLocalSetup::GetFileName() const
{
    return GetSetupFolder() + QStringLiteral("LocalSetup.txt");
}

void TLocalSetup::MoveOldFile()
{
    if (m_oldFileChecked)
        return;
    // The flag is set before any work, so a failed move is not retried by this object; only a new
    // object looks again.
    m_oldFileChecked = true;
    const QString oldFile = m_clientRoot + QStringLiteral("Setup/Local.TAPI/ LocalSetup.txt");
    if (!QFile::exists(oldFile))
        return;
    // The settings in place stay until the old file's bytes have replaced them whole.
    QFile old(oldFile);
    const QByteArray bytes = old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
    // The error is -1 when the read failed, else the replace's result: 0 is success and a positive
    // value is a system error number, logged through qt_error_string. The old bytes replace the
    // current file whole, with no merge of keys.
    const int error = old.error() == QFileDevice::NoError ? TAtomicFileWriter::replace(GetFileName(), bytes) : -1;
    if (error == 0)
        QFile::remove(oldFile);
    else
        qCWarning(lcLocalSetup) << "old setup file not moved:" << oldFile
                                << (error > 0 ? qt_error_string(error) : old.errorString());
}

void TLocalSetup::Load()
{
    MoveOldFile();
    TStringList lines;
    QFile file(GetFileName());
    if (file.open(QIODevice::ReadOnly))
        lines.SetText(Win1252::decode(file.readAll()));

    CronMask = lines.Values(QStringLiteral("CronMask"));
    if (CronMask.isEmpty())
        CronMask = DefaultCronMask();
    // Only RespectedMandants turns markers back into breaks; LastUpdate and FritzHost keep any
    // "<br>" as text.
    RespectedMandants = MarkersToBreaks(lines.Values(QStringLiteral("RespectedMandants")));
    LastUpdate = lines.Values(QStringLiteral("LastUpdate"));
    // Only the exact text "1" is true, so "ja" loads as false.
    UseFritzAsInline = lines.Values(QStringLiteral("UseFritzAsInline")) == u"1";
    FritzPort = PortFromText(lines.Values(QStringLiteral("FritzPort")));
    FritzHost = lines.Values(QStringLiteral("FritzHost"));
    if (FritzHost.isEmpty())
        FritzHost = DefaultFritzHost();
    TStringList msn;
    msn.SetCommaText(lines.Values(QStringLiteral("FritzMSN")));
    FritzMSN = msn.List();
    TStringList rules;
    rules.SetText(DecodePercentEscapes(lines.Values(QStringLiteral("ExtraSet"))));
    ExtraSet = rules.List();
    LookupHost = lines.Values(QStringLiteral("LookupHost")).trimmed();
}

bool TLocalSetup::Save() const
{
    TStringList lines;
    // An empty value writes no line.
    lines.SetValue(QStringLiteral("CronMask"), OneLine(CronMask));
    lines.SetValue(QStringLiteral("RespectedMandants"), OneLine(RespectedMandants));
    lines.SetValue(QStringLiteral("LastUpdate"), OneLine(LastUpdate));
    lines.SetValue(QStringLiteral("UseFritzAsInline"), UseFritzAsInline ? QStringLiteral("1") : QStringLiteral("0"));
    lines.SetValue(QStringLiteral("FritzPort"), QString::number(TLocalSetup::PortOrDefault(FritzPort)));
    lines.SetValue(QStringLiteral("FritzHost"), OneLine(FritzHost));
    lines.SetValue(QStringLiteral("FritzMSN"), OneLine(TStringList(FritzMSN).CommaText()));
    lines.SetValue(QStringLiteral("ExtraSet"), EncodePercentEscapes(TStringList(ExtraSet).Text()));
    lines.SetValue(QStringLiteral("LookupHost"), OneLine(LookupHost));

    const QByteArray bytes = Win1252::encode(lines.Text());
    // QSaveFile writes to a temporary and renames on commit, so any failure here, a short write
    // included, leaves the earlier file as it was.
    QSaveFile file(GetFileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcLocalSetup) << "setup file not written:" << file.fileName() << file.errorString();
        return false;
    }
    return true;
}

} // namespace qn
