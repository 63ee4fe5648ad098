/*
 * Writes and reads the six own header lines of a call note. XHeaderLines joins each fixed prefix,
 * colon included, to its value, formatting the date with DateTimeToStr. ReadXHeaders first joins
 * folded continuation lines, then splits each line at its first colon, decodes encoded words in
 * the value with GMime, and upper-cases the result. It then matches the upper-cased line against
 * the prefixes. Lines matching no prefix are skipped, and a repeated line overwrites the value of
 * an earlier one.
 */
#include "linehub/calls/xheaders.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/dateparse.h"
#include "linehub/calls/gmimeinit.h"

#include <gmime/gmime.h>

#include <QRegularExpression>

namespace qn {

namespace {

const QString kFileCreation = QStringLiteral("X-LU.MO-FILECREATION:");
const QString kUser = QStringLiteral("X-LU.MO-USER:");
const QString kComputer = QStringLiteral("X-LU.MO-COMPUTER:");
const QString kMessageTyp = QStringLiteral("X-LU.MO-MESSAGETYP:");
const QString kAccountName = QStringLiteral("X-LU.MO-ACCOUNTNAME:");
const QString kUID = QStringLiteral("X-LU.MO-UID:");

// GMime must be set up before its helpers run. The decoded text comes back in a GLib buffer, which
// is copied into the QString and then freed with g_free.
QString DecodeWords(const QString& text)
{
    EnsureGMimeInitialized();
    const QByteArray bytes = text.toUtf8();
    char* decoded = g_mime_utils_header_decode_text(nullptr, bytes.constData());
    const QString result = QString::fromUtf8(decoded);
    g_free(decoded);
    return result;
}

// Header lines with their folded continuations joined.
QStringList UnfoldedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        // A line that begins with a space or tab is added to the previous line with its leading
        // blank kept, so "X-LU.MO-USER: a" followed by " b" becomes "X-LU.MO-USER: a b". The first
        // line and empty lines are never joined.
        if (!lines.isEmpty() && !line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')))
            lines.back() += line;
        else
            lines.append(line);
    }
    return lines;
}

} // namespace

QStringList XHeaderLines(const TXData& data)
{
    return {kFileCreation + DateTimeToStr(data.fileCreation), kUser + data.user, kComputer + data.computer,
            kMessageTyp + data.messageTyp, kAccountName + data.accountName, kUID + data.uid};
}

TXData ReadXHeaders(const QString& headerText, TDateTime now)
{
    TXData data;
    for (const QString& line : UnfoldedLines(headerText)) {
        // Only the prefix match uses the upper-cased whole line, so lower-case names match too. A
        // blank before the colon defeats the match.
        const QString upper = line.toUpper();
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Encoded words are case-sensitive in their data: decode first, then upper-case.
        const QString value = DecodeWords(line.mid(colon + 1).trimmed()).toUpper();
        // Every prefix ends in its colon and the names differ, so at most one branch takes a line.
        if (upper.startsWith(kFileCreation))
            data.fileCreation = StrToDateTimeDef(value, now);
        else if (upper.startsWith(kUser))
            data.user = value;
        else if (upper.startsWith(kComputer))
            data.computer = value;
        else if (upper.startsWith(kMessageTyp))
            data.messageTyp = value;
        else if (upper.startsWith(kAccountName))
            data.accountName = value;
        else if (upper.startsWith(kUID))
            data.uid = value;
    }
    return data;
}

} // namespace qn
