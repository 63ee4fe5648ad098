/*
 * Builds a call note as a GMime message and writes it out with CR LF line ends. WriteNoteWithGMime
 * sets From, To, subject, date and message id, then adds an X-mailer line and the caller's own
 * header lines. It then attaches a multipart/alternative body under the given boundary, holding an
 * empty plain part and the HTML part, and MessageBytes serializes the result. Each object handed
 * to a container is released right after, and the message is released only once its bytes are
 * taken.
 */
#include "linehub/calls/gmimenotewriter.h"

#include "linehub/calls/gmimeinit.h"

#include <gmime/gmime.h>

namespace qn {

namespace {

// A mailbox whose address is the value, quoted when it holds anything but plain characters,
// so that outside text never becomes a second address or a display name.
void AddMailbox(GMimeMessage* message, GMimeAddressType type, const QByteArray& address)
{
    // An empty address adds no mailbox, so the header is left out.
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
    // The body goes in unencoded and the part is set to quoted-printable, so the encoding is
    // applied when the message is written.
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
    // A clone of the default options keeps the DOS newline setting to this one write; it is freed
    // once the message is written.
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream);
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // The bytes belong to the stream, so they are copied out before the stream is released.
    QByteArray result(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
    g_object_unref(stream);
    return result;
}

} // namespace

QByteArray WriteNoteWithGMime(const TCallNoteParts& parts)
{
    EnsureGMimeInitialized();
    GMimeMessage* message = g_mime_message_new(TRUE);
    AddMailbox(message, GMIME_ADDRESS_TYPE_FROM, parts.from);
    AddMailbox(message, GMIME_ADDRESS_TYPE_TO, parts.to);
    g_mime_message_set_subject(message, parts.subject.constData(), "utf-8");
    GDateTime* date = g_date_time_new_from_unix_local(parts.date);
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    g_mime_message_set_message_id(message, parts.messageId.constData());
    g_mime_object_set_header(GMIME_OBJECT(message), "X-mailer", "GMime 3", nullptr);

    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    for (const auto& [name, value] : parts.ownLines) {
        g_mime_header_list_append(headers, name.constData(), value.constData(), "utf-8");
        // Written as the value stands, with no blank after the colon.
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, g_mime_header_list_get_count(headers) - 1);
        char* encoded = g_mime_utils_header_encode_text(nullptr, value.constData(), "utf-8");
        const QByteArray raw = QByteArray(encoded) + '\n';
        g_free(encoded);
        g_mime_header_set_raw_value(header, raw.constData());
    }

    GMimeMultipart* body = g_mime_multipart_new_with_subtype("alternative");
    g_mime_multipart_set_boundary(body, parts.boundary.constData());
    // The plain part stays empty; only the HTML part carries the note.
    GMimePart* plain = TextPart("plain", QByteArray(), "us-ascii");
    GMimePart* html = TextPart("html", parts.html, "utf-8");
    g_mime_multipart_add(body, GMIME_OBJECT(plain));
    g_mime_multipart_add(body, GMIME_OBJECT(html));
    g_mime_message_set_mime_part(message, GMIME_OBJECT(body));
    g_object_unref(plain);
    g_object_unref(html);
    g_object_unref(body);

    QByteArray bytes = MessageBytes(message);
    g_object_unref(message);
    return bytes;
}

} // namespace qn
