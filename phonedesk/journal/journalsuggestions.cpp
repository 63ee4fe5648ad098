/*
 * Collects suggestion texts from a name and a number: the name's lines, the name's comma-text
 * items and the number, dropping blank entries.
 */
#include "phonedesk/journal/journalsuggestions.h"

#include "foundation/files/stringlist.h"

#include <QRegularExpression>

namespace qn {

QStringList JournalSuggestionTexts(const QString& name, const QString& number)
{
    QStringList texts;
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    texts += name.split(lineBreaks);
    TStringList words;
    words.SetCommaText(name);
    // The items are joined and split again at commas, so an item that still holds a comma is split
    // too. Duplicates are kept.
    texts += words.List().join(u',').split(u',');
    texts.append(number);
    texts.removeIf([](const QString& text) { return text.trimmed().isEmpty(); });
    return texts;
}

} // namespace qn
