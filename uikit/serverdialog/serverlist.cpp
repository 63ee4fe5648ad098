/*
 * Checks, splits and joins the stored server list, which is one string with "<>" after each entry,
 * and builds the dialog's choices from it. Only entries that pass IsServerEntryText are read or
 * written.
 */
#include "uikit/serverdialog/serverlist.h"

namespace qn {

bool IsServerEntryText(const QString& entry)
{
    // Text made only of spaces is refused.
    if (entry.trimmed().isEmpty())
        return false;
    for (const QChar ch : entry)
        if (ch == u'<' || ch == u'>' || ch.category() == QChar::Other_Control)
            return false;
    return true;
}

QStringList SplitStoredServers(const QString& stored)
{
    QStringList entries;
    // The trailing "<>" leaves an empty last piece, which is skipped; "srv1<>" gives only srv1.
    for (const QString& entry : stored.split(QStringLiteral("<>")))
        if (IsServerEntryText(entry))
            entries.append(entry);
    return entries;
}

QString JoinStoredServers(const QStringList& entries)
{
    QString stored;
    for (const QString& entry : entries)
        if (IsServerEntryText(entry))
            stored += entry + u"<>";
    return stored;
}

QStringList ServerChoices(const QStringList& stored, const QString& current)
{
    QStringList choices{QStringLiteral("localhost")};
    for (const QString& entry : stored)
        if (!choices.contains(entry))
            choices.append(entry);
    // A current address that is already listed keeps its place; an empty one adds nothing.
    if (!current.isEmpty() && !choices.contains(current))
        choices.prepend(current);
    return choices;
}

} // namespace qn
