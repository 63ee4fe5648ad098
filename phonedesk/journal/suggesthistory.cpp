/*
 * Keeps the set of suggestion texts for one search field and moves it to and from a Windows-1252
 * file. Load decodes the file, splits it into lines and adds each line through Add. Save writes
 * the set in its sorted order, with CR LF after each text. SuggestHistoryFileName builds the path
 * under the folder's SuggestFind subfolder.
 */
#include "phonedesk/journal/suggesthistory.h"

#include "foundation/files/atomicfile.h"
#include "foundation/text/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qn {

bool TSuggestHistory::Add(const QString& text)
{
    return m_items.insert(text).second;
}

void TSuggestHistory::AddTexts(const QStringList& texts, int minLength)
{
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && trimmed.size() >= minLength)
            Add(trimmed);
    }
}

TSuggestHistory TSuggestHistory::Load(const QString& path)
{
    TSuggestHistory history;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return history;
    const QString text = Win1252::decode(file.readAll());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n' && c != u'\0')
            continue;
        // A line end right after another line end adds an empty text, and the set keeps only one
        // of them.
        history.Add(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is added only when it is non-empty, so a file ending in CR LF
    // adds no trailing empty text.
    if (start < text.size())
        history.Add(text.mid(start));
    return history;
}

TSuggestHistory::TSaveResult TSuggestHistory::Save(const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    for (const QString& item : m_items)
        bytes += Win1252::encode(item) + "\r\n";
    // The whole file is built in memory first, and a size of exactly maxBytes still saves. Past
    // that size the file is removed and the history is cleared, so it starts over empty.
    if (bytes.size() > maxBytes) {
        QFile::remove(path);
        m_items.clear();
        return TSaveResult::TooLarge;
    }
    // The parent folder is created first, and a non-zero result from TAtomicFileWriter::replace
    // counts as a failed write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || TAtomicFileWriter::replace(path, bytes) != 0) {
        qWarning("suggestions not saved: %s", qPrintable(path));
        return TSaveResult::Failed;
    }
    return TSaveResult::Saved;
}

QString SuggestHistoryFileName(const QString& folder, const QString& prefix, int kind)
{
    const QString name = prefix.isEmpty() ? QStringLiteral("SFH") : prefix + QStringLiteral(".SFH");
    return folder + QStringLiteral("SuggestFind/") + name + QString::number(kind) + QStringLiteral(".TXT");
}

} // namespace qn
