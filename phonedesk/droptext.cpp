/*
 * Decides what a drop puts into the number field. A journal drag record is tried first, and its
 * first clip record gives name and number. Without one, the dropped text is used with every CR and
 * LF removed.
 */
#include "phonedesk/droptext.h"

#include "phonedesk/journal/cliprecords.h"
#include "uikit/dragimage/dragrecord.h"

#include <QMimeData>

namespace qn {

namespace {

// A dragged journal record: its name and number.
std::optional<QString> DraggedRecordText(const QMimeData& data)
{
    const std::optional<TDragRecord> drag = DragRecordOf(data);
    // Only a drag record named kMessageDataName counts. Another name, an unreadable stream or an
    // empty record list falls back to the plain text.
    if (!drag || drag->name != QLatin1StringView(kMessageDataName))
        return std::nullopt;
    const std::optional<QList<TClipRecord>> records = ReadClipRecords(drag->stream);
    if (!records || records->isEmpty())
        return std::nullopt;
    // Only the first record is used, the name before the number.
    QString text = records->first().aName + u' ' + records->first().msgFrom;
    // CR LF is replaced before lone CR and LF, so one Windows line break becomes one blank, not
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

QString DropTextForNumberField(const QMimeData& data)
{
    if (std::optional<QString> record = DraggedRecordText(data))
        return *record;
    QString text = data.text();
    // In the plain text the breaks are removed, not turned into blanks: "Müller\r\n030 123" gives
    // "Müller030 123".
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace qn
