/*
 * Splits a client's extension parameter into program arguments. A text without double quotes
 * passes whole after trimming. Any other text goes through one left-to-right scan that tracks
 * whether a quote is open and whether an argument has begun.
 */
#include "datagate/extension/extensionarguments.h"

namespace qn {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringList splitQuoted(const QString& text)
{
    QStringList arguments;
    QString current;
    // Marks that an argument has begun even before it holds a character, so a bare pair of quotes
    // still yields one empty argument rather than nothing.
    bool started = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"')
                current += c;
            else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                current += text.at(++i);
            else
                quoted = false;
        } else if (isBlank(c)) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            if (c == u'"')
                quoted = true;
            else
                current += c;
            started = true;
        }
    }
    // A quote left open still ends the last argument at the end of the text.
    if (started)
        arguments << current;
    return arguments;
}

} // namespace

QStringList ExtensionArguments(const QString& parameter)
{
    const QString trimmed = parameter.trimmed();
    // Trimming comes first, so a text of blanks also ends up here as one empty argument.
    if (!trimmed.contains(u'"'))
        return {trimmed};
    return splitQuoted(trimmed);
}

} // namespace qn
