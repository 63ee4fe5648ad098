#include "linehub/calls/callnotecomposer.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/minihtmlescape.h"
#include "foundation/text/textutils.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/gmimeinit.h"
#include "linehub/calls/xheaders.h"

#include <gmime/gmime.h>

#include <array>

namespace qn {

namespace {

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
    return text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

// A mailbox whose address is the value, quoted when it holds anything but plain characters,
// so that outside text never becomes a second address or a display name.
void AddMailbox(GMimeMessage* message, GMimeAddressType type, const QString& value)
{
    const QByteArray address = HeaderValue(value);
    if (address.isEmpty())
        return;
    char* quoted = g_mime_utils_quote_string(address.constData());
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    InternetAddress* mailbox = internet_address_mailbox_new(nullptr, quoted);
    g_free(quoted);
    internet_address_list_add(list, mailbox);
    g_object_unref(mailbox);
}

GMimePart* TextPart(const char* subtype, const QByteArray& body, const char* charset)
{
    GMimePart* part = g_mime_part_new_with_type("text", subtype);
    if (charset)
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset);
    g_mime_object_set_disposition(GMIME_OBJECT(part), "inline");
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(body.constData(), static_cast<size_t>(body.size()));
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_object_unref(content);
    g_object_unref(stream);
    return part;
}

QByteArray MessageBytes(GMimeMessage* message)
{
    GMimeStream* stream = g_mime_stream_mem_new();
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream);
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    QByteArray result(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
    g_object_unref(stream);
    return result;
}

} // namespace

QString MessageTypeName(int index)
{
    return index >= 0 && index < static_cast<int>(kTypeNames.size()) ? kTypeNames.at(static_cast<size_t>(index))
                                                                     : QString();
}

int MessageTypeIndex(const QString& text)
{
    for (int index = 1; index < static_cast<int>(kTypeNames.size()); ++index) {
        if (text.contains(kTypeNames.at(static_cast<size_t>(index)), Qt::CaseInsensitive))
            return index;
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    return ok && number >= 0 && number <= 4 ? number : 0;
}

TEMLComposerResult ComposeCallNote(const TCallNoteValues& values, const QString& subject, int messageType,
                                   const TACC& account, bool replaceEmptyValues, const TCallNoteStamp& stamp)
{
    EnsureGMimeInitialized();
    TEMLComposerResult result;
    const QString large = FillTemplate(TemplateText(account.LargeTemplate()), values, replaceEmptyValues);
    result.smallTemplate = FillTemplate(TemplateText(account.SmallTemplate()), values, replaceEmptyValues);
    result.accountName = account.AccountName();
    result.uid = stamp.uid;
    result.created = stamp.created;

    GMimeMessage* message = g_mime_message_new(TRUE);
    AddMailbox(message, GMIME_ADDRESS_TYPE_FROM, values.callFrom);
    AddMailbox(message, GMIME_ADDRESS_TYPE_TO, values.callTo);
    g_mime_message_set_subject(message, HeaderValue(subject).constData(), "utf-8");
    GDateTime* date = g_date_time_new_from_unix_local(QDateTimeFromDateTime(stamp.created).toSecsSinceEpoch());
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    g_mime_message_set_message_id(message, HeaderValue(stamp.uid).constData());
    g_mime_object_set_header(GMIME_OBJECT(message), "X-mailer", "GMime 3", nullptr);

    TXData own;
    own.accountName = result.accountName;
    own.messageTyp = MessageTypeName(messageType);
    own.computer = stamp.computer.isEmpty() ? QStringLiteral("Unbekannter Computer") : stamp.computer;
    own.user = stamp.user.isEmpty() ? QStringLiteral("Unbekannter Benutzer") : stamp.user;
    own.uid = stamp.uid;
    own.fileCreation = stamp.created;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    for (const QString& line : XHeaderLines(own)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QByteArray name = line.left(colon).toUtf8();
        const QByteArray value = HeaderValue(line.mid(colon + 1));
        g_mime_header_list_append(headers, name.constData(), value.constData(), "utf-8");
        // Written as the value stands, with no blank after the colon.
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, g_mime_header_list_get_count(headers) - 1);
        char* encoded = g_mime_utils_header_encode_text(nullptr, value.constData(), "utf-8");
        const QByteArray raw = QByteArray(encoded) + '\n';
        g_free(encoded);
        g_mime_header_set_raw_value(header, raw.constData());
    }

    GMimeMultipart* body = g_mime_multipart_new_with_subtype("alternative");
    GMimePart* plain = TextPart("plain", QByteArray(), "us-ascii");
    GMimePart* html = TextPart("html", large.toUtf8(), "utf-8");
    g_mime_multipart_add(body, GMIME_OBJECT(plain));
    g_mime_multipart_add(body, GMIME_OBJECT(html));
    g_mime_message_set_mime_part(message, GMIME_OBJECT(body));
    g_object_unref(plain);
    g_object_unref(html);
    g_object_unref(body);

    result.eml = MessageBytes(message);
    g_object_unref(message);
    return result;
}

} // namespace qn
