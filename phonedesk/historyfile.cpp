/*
 * Reads and writes the dial history as a Windows-1252 text file with one entry per CR LF line. It
 * also turns a name and a number into a mini-HTML entry, and an entry back into plain text. Line
 * breaks inside an entry are folded to blanks both when it is built and when it is saved, so an
 * entry never spans two lines and each line loads back as one entry.
 */
#include "phonedesk/historyfile.h"

#include "foundation/files/atomicfile.h"
#include "foundation/files/folders.h"
#include "foundation/text/minihtmlescape.h"
#include "foundation/text/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qn {

namespace {

QString FoldLineBreaks(QString text)
{
    // CR LF first, so the pair becomes one blank instead of two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

THistoryFile::THistoryFile(QString path) : m_path(std::move(path))
{
    // The concatenation relies on GetClientRoot ending with a separator; the test expects
    // ".../default/TAPI.HIS/HIS.TXT".
    if (m_path.isEmpty())
        m_path = GetClientRoot() + QStringLiteral("TAPI.HIS/HIS.TXT");
}

QStringList THistoryFile::Load() const
{
    QFile file(m_path);
    // A missing or unreadable file gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Win1252::decode(file.readAll());
    // CR LF is turned into LF before splitting, so both Windows and lone-LF files split per line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The last CR LF leaves one empty piece after the split. Dropping it keeps the round trip
    // exact: saving ["a","b"] writes "a\r\nb\r\n" and loads back as ["a","b"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool THistoryFile::Save(const QStringList& entries) const
{
    // mkpath fails when a part of the path is a plain file, and the save then stops before
    // writing.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QString text;
    for (const QString& entry : entries)
        text += FoldLineBreaks(entry) + QStringLiteral("\r\n");
    return TAtomicFileWriter::replace(m_path, Win1252::encode(text)) == 0;
}

QString HistoryEntry(const QString& name, const QString& number)
{
    // The entry starts with "</b>" and puts "<br><b>" between the parts: "Müller" and "0171" give
    // "</b>Müller<br><b>0171". Escaping keeps markup in a name as text.
    return QStringLiteral("</b>") + EscapeMiniHtml(FoldLineBreaks(name)) + QStringLiteral("<br><b>")
         + EscapeMiniHtml(FoldLineBreaks(number));
}

QString HistoryEntryText(const QString& entry)
{
    QString text = entry;
    // <br> becomes a blank before the tags are stripped, so name and number stay apart.
    text.replace(QRegularExpression(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral(" "));
    // Tags are stripped before entities are decoded, so an escaped "<b>" from a name comes back as
    // literal text. "&amp;" is decoded last, so "&amp;lt;" ends as "&lt;" rather than "<".
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

} // namespace qn
