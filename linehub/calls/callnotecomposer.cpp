/*
 * Builds an EML call note from a call's values, an account's two templates and a stamp the caller
 * gives. Both templates get their placeholders filled with escaped values; header values are cut
 * to one line, and the note's own header lines come from the stamp. The plain writer is tried
 * first, and GMime writes the note only when it gives nothing. Only a note written directly keeps
 * its parts in the result, so its header is known without parsing it again.
 */
#include "linehub/calls/callnotecomposer.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/minihtmlescape.h"
#include "foundation/text/textutils.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/gmimenotewriter.h"
#include "linehub/calls/plainnotewriter.h"
#include "linehub/calls/xheaders.h"

#include <array>

namespace qn {

namespace {

// Index 0 has no name, so MessageTypeName(0) is empty and MessageTypeIndex begins its search at 1.
const std::array<QString, 5> kTypeNames = {QString(), QStringLiteral("eMail"), QStringLiteral("Voice"),
                                           QStringLiteral("Voicerecorder"), QStringLiteral("Fax")};

// Header values are one line: CR and LF go.
QByteArray HeaderValue(const QString& text)
{
    QString value = text;
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value.toUtf8();
}

// When replaceEmptyValues is false, an empty value leaves its tag in the text, so "[NAME]" stays
// as it is. Tags are matched in any case, so "[callfrom]" is filled as well.
QString FillTemplate(QString text, const TCallNoteValues& values, bool replaceEmptyValues)
{
    const std::array<std::pair<QString, QString>, 5> tags = {{
        {QStringLiteral("[CALLTO]"), values.callTo},
        {QStringLiteral("[CALLFROM]"), values.callFrom},
        {QStringLiteral("[NAME]"), values.name},
        {QStringLiteral("[TIME]"), values.time},
        {QStringLiteral("[DATE]"), values.date},
    }};
    for (const auto& [tag, value] : tags) {
        if (!value.isEmpty() || replaceEmptyValues)
            ReplaceAllIgnoreCase(text, tag, EscapeMiniHtml(value));
    }
    return text;
}

// Lines of a template column as stored (CR LF separated), LF-only lines joined the same way.
QString TemplateText(const QString& column)
{
    QString text = column;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF is first folded to LF so that it is not doubled: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    return text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

} // namespace

QString MessageTypeName(int index)
{
    return index >= 0 && index < static_cast<int>(kTypeNames.size()) ? kTypeNames.at(static_cast<size_t>(index))
                                                                     : QString();
}

int MessageTypeIndex(const QString& text)
{
    // Names are checked in array order, so "Voicerecorder" gives 2, because it contains "Voice".
    for (int index = 1; index < static_cast<int>(kTypeNames.size()); ++index) {
        if (text.contains(kTypeNames.at(static_cast<size_t>(index)), Qt::CaseInsensitive))
            return index;
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    // "9" and "-1" parse as numbers but lie outside 0..4, so they give 0, the same as text that is
    // not a number.
    return ok && number >= 0 && number <= 4 ? number : 0;
}

TEMLComposerResult ComposeCallNote(const TCallNoteValues& values, const QString& subject, int messageType,
                                   const TACC& account, bool replaceEmptyValues, const TCallNoteStamp& stamp)
{
    TEMLComposerResult result;
    const QString large = FillTemplate(TemplateText(account.LargeTemplate()), values, replaceEmptyValues);
    result.smallTemplate = FillTemplate(TemplateText(account.SmallTemplate()), values, replaceEmptyValues);
    result.accountName = account.AccountName();
    result.uid = stamp.uid;
    result.created = stamp.created;

    TCallNoteParts parts;
    parts.from = HeaderValue(values.callFrom);
    parts.to = HeaderValue(values.callTo);
    parts.subject = HeaderValue(subject);
    // The Date header comes from the stamp's time in seconds since the epoch, not from the clock,
    // so the same stamp gives the same date.
    parts.date = QDateTimeFromDateTime(stamp.created).toSecsSinceEpoch();
    parts.messageId = HeaderValue(stamp.uid);

    TXData own;
    own.accountName = result.accountName;
    own.messageTyp = MessageTypeName(messageType);
    own.computer = stamp.computer.isEmpty() ? QStringLiteral("Unbekannter Computer") : stamp.computer;
    own.user = stamp.user.isEmpty() ? QStringLiteral("Unbekannter Benutzer") : stamp.user;
    own.uid = stamp.uid;
    own.fileCreation = stamp.created;
    for (const QString& line : XHeaderLines(own)) {
        // Each own line is split at its first colon into a name and a value; the value loses CR
        // and LF like every other header value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        parts.ownLines.append({line.left(colon).toUtf8(), HeaderValue(line.mid(colon + 1))});
    }
    parts.html = large.toUtf8();
    // A given boundary keeps the note the same for the same input; an empty one gets a fresh
    // boundary, so two such notes differ in it.
    parts.boundary = stamp.boundary.isEmpty() ? NewNoteBoundary() : stamp.boundary;
    if (std::optional<QByteArray> plain = WritePlainNote(parts)) {
        result.eml = *std::move(plain);
        result.plainParts = std::move(parts);
    } else {
        result.eml = WriteNoteWithGMime(parts);
    }
    return result;
}

} // namespace qn
