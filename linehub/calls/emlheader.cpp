/*
 * Reads the header of an EML text with GMime into a TSmartEmailheader: From and To as their
 * written text, the subject, the date, every header line starting with X- joined by CR LF, and the
 * fields ReadXHeaders finds in the full header block. GMime is set up first, then a memory stream
 * feeds a parser that builds the message; a text it cannot parse returns the empty header.
 * ExtractMailAddress stands apart and pulls the first address out of a text.
 */
#include "linehub/calls/emlheader.h"

#include "linehub/calls/gmimeinit.h"

#include <gmime/gmime.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace qn {

namespace {

// A header's decoded value on one line: the text as it was written, even when it is no
// valid address list (a caller number is none).
QString HeaderText(GMimeMessage* message, const char* name)
{
    const char* value = g_mime_object_get_header(GMIME_OBJECT(message), name);
    if (value == nullptr)
        return {};
    // Folded lines are joined, so "Anna\r\n Nord" becomes "Anna Nord".
    QByteArray text = QByteArray(value).replace('\r', QByteArray()).replace('\n', QByteArray()).trimmed();
    // One quoted string as a whole is text that was quoted to stay one value.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        g_mime_utils_unquote_string(text.data());
    // The unquote shortens the buffer in place and ends it with a NUL, so the text is read up to
    // that NUL rather than by its old size.
    return QString::fromUtf8(text.constData());
}

} // namespace

TSmartEmailheader ParseEmlHeader(const QByteArray& eml, TDateTime now)
{
    EnsureGMimeInitialized();
    TSmartEmailheader header;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(eml.constData(), static_cast<size_t>(eml.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (message == nullptr)
        return header;

    header.sender = HeaderText(message, "From");
    header.subject = QString::fromUtf8(g_mime_message_get_subject(message));
    if (GDateTime* date = g_mime_message_get_date(message))
        header.date = DateTimeFromQDateTime(QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)));
    header.recipients = HeaderText(message, "To");

    char* block = g_mime_object_get_headers(GMIME_OBJECT(message), nullptr);
    const QString headerText = QString::fromUtf8(block);
    g_free(block);
    QStringList custom;
    for (const QString& line : headerText.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X-"), Qt::CaseInsensitive))
            custom.append(line.trimmed());
    }
    header.customLines = custom.join(QStringLiteral("\r\n"));
    header.own = ReadXHeaders(headerText, now);
    g_object_unref(message);
    return header;
}

QString ExtractMailAddress(const QString& text)
{
    if (!text.contains(QLatin1Char('@')))
        return text;
    // The domain needs at least one dot, so x@host does not match and the whole text comes back.
    static const QRegularExpression kAddress(
        QStringLiteral(R"([_a-zA-Z\d\-\.]+@[_a-zA-Z\d\-]+(\.[_a-zA-Z\d\-]+)+)"));
    const QRegularExpressionMatch match = kAddress.match(text);
    return match.hasMatch() ? match.captured(0) : text;
}

} // namespace qn
