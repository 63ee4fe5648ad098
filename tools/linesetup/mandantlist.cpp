/*
 * Converts between linehub's line-based mandant texts and the ticks of the mandant combo box, and
 * builds the text of the last-update info box.
 */
#include "tools/linesetup/mandantlist.h"

#include "foundation/text/minihtmlescape.h"

#include <QRegularExpression>

namespace qn {

namespace {

// Splits on CR LF, CR or LF and drops one empty last entry left by a closing break. "A\r\nB\r\n"
// gives A and B, and an empty text gives no lines; empty lines in the middle stay.
QStringList Lines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QStringList MandantItems(const QString& allMandants)
{
    return Lines(allMandants);
}

QList<bool> MandantTicks(const QStringList& items, const QString& respected)
{
    const QStringList chosen = Lines(respected);
    QList<bool> ticks;
    // One tick per item, true when the item equals a respected line exactly, so ticks and items
    // always have the same length.
    for (const QString& item : items)
        ticks.append(chosen.contains(item));
    return ticks;
}

QString RespectedMandants(const QStringList& items, const QList<bool>& ticks)
{
    QStringList chosen;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // value() yields false past the end, so a shorter tick list leaves the remaining items
        // out.
        if (ticks.value(i))
            chosen.append(items.at(i));
    }
    return chosen.join(QStringLiteral("\r\n"));
}

QString LastUpdateBoxText(const QString& lastUpdate)
{
    static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    QString text = lastUpdate;
    // The markers become line breaks before the empty check, so a text of only "<br>" still counts
    // as an update.
    text.replace(br, QStringLiteral("\r\n"));
    if (text.isEmpty())
        return QStringLiteral("Noch keine Datenbank automatisch aufgebaut");
    return QStringLiteral("Letztes automatisches Update am ") + EscapeMiniHtml(text);
}

} // namespace qn
