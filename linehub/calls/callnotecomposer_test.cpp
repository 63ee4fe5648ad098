/*
 * Tests the call note composer by reading its EML back with GMime. It checks the addresses,
 * subject, message id, the own header lines and the html part. It also checks how empty values
 * treat their tags, that hostile caller text stays text, how message types are read, and how
 * ReadXHeaders decodes own lines before upper-casing them.
 */
#include "linehub/calls/callnotecomposer.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/gmimeinit.h"
#include "linehub/calls/xheaders.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <QStringList>

namespace qn {
namespace {

// The fixed stamp uid, which is expected back as the message id and in the own UID line.
const QString kUid = QStringLiteral("0123456789abcdef0123456789abcdef");

TACC Account(const QString& large, const QString& small)
{
    TACC account;
    account.SetText(accountcol::kLargeTemplate, large);
    account.SetText(accountcol::kSmallTemplate, small);
    account.SetText(accountcol::kAccountName, QStringLiteral("Zentrale"));
    return account;
}

TCallNoteStamp Stamp()
{
    // Gives a fixed uid, time, computer and user; the empty boundary leaves the choice of boundary
    // to the composer.
    return {kUid, EncodeDateTime(2026, 3, 4, 10, 20, 30, 0), QStringLiteral("PC1"), QStringLiteral("anna"), {}};
}

// The composed note as GMime reads it back.
struct TParsedNote {
    // Parses the whole EML from memory. message stays null when GMime cannot build a message, and
    // the tests check for that before they use it.
    explicit TParsedNote(const QByteArray& eml)
    {
        EnsureGMimeInitialized();
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(eml.constData(), static_cast<size_t>(eml.size()));
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        message = g_mime_parser_construct_message(parser, nullptr);
        g_object_unref(parser);
        g_object_unref(stream);
    }
    ~TParsedNote()
    {
        if (message)
            g_object_unref(message);
    }
    QString Header(const char* name) const
    {
        const char* value = g_mime_object_get_header(GMIME_OBJECT(message), name);
        return value ? QString::fromUtf8(value) : QString();
    }
    QString Addresses(GMimeAddressType type) const
    {
        // FALSE asks for the addresses without encoding, so the raw number can be compared.
        char* text = internet_address_list_to_string(g_mime_message_get_addresses(message, type), nullptr, FALSE);
        const QString result = QString::fromUtf8(text);
        g_free(text);
        return result;
    }
    // The decoded text of the body part of this subtype.
    QString Part(const char* subtype) const
    {
        GMimeObject* body = g_mime_message_get_mime_part(message);
        // Marker texts are returned instead of an empty string, so a part that is absent cannot
        // pass for an empty one.
        if (!GMIME_IS_MULTIPART(body))
            return QStringLiteral("<no multipart>");
        GMimeMultipart* multipart = GMIME_MULTIPART(body);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            if (!g_mime_content_type_is_type(g_mime_object_get_content_type(part), "text", subtype))
                continue;
            GMimeStream* out = g_mime_stream_mem_new();
            // The content is written decoded, so any transfer encoding in the note does not show
            // in the compared text.
            g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
            GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes->data),
                                                   static_cast<qsizetype>(bytes->len));
            g_object_unref(out);
            return text;
        }
        return QStringLiteral("<missing>");
    }
    GMimeMessage* message = nullptr;
};

QStringList HeaderBlock(const QByteArray& eml)
{
    // The header block ends at the first blank line; its lines are split on CR LF as the writer
    // puts them.
    const qsizetype end = eml.indexOf("\r\n\r\n");
    return QString::fromUtf8(eml.left(end)).split(QStringLiteral("\r\n"));
}

TEST(CallNoteComposer, WritesHeadersOwnLinesAndHtmlPart)
{
    // The tags are in mixed case, and "[callfrom]" is filled too. [TIME] and [DATE] stay, because
    // their values are empty and replaceEmptyValues is false.
    const TACC account = Account(QStringLiteral("<b>[NAME]</b> [callfrom] an [CALLTO]\r\n[TIME] [DATE]"),
                                 QStringLiteral("[CALLFROM]|[NAME]"));
    const TEMLComposerResult result = ComposeCallNote({QStringLiteral("0301111"), QStringLiteral("0402222"),
                                                       QStringLiteral("Jörg Müller"), QString(), QString()},
                                                      QStringLiteral("Anruf"), 2, account, false, Stamp());
    ASSERT_FALSE(result.eml.isEmpty());
    EXPECT_EQ(result.uid, kUid);
    EXPECT_EQ(result.accountName, QStringLiteral("Zentrale"));
    EXPECT_EQ(result.smallTemplate, QStringLiteral("0402222|Jörg Müller"));

    TParsedNote note(result.eml);
    ASSERT_NE(note.message, nullptr);
    // From is callFrom, the calling number, and To is callTo.
    EXPECT_EQ(note.Addresses(GMIME_ADDRESS_TYPE_FROM), QStringLiteral("0402222"));
    EXPECT_EQ(note.Addresses(GMIME_ADDRESS_TYPE_TO), QStringLiteral("0301111"));
    EXPECT_EQ(QString::fromUtf8(g_mime_message_get_subject(note.message)), QStringLiteral("Anruf"));
    EXPECT_EQ(QString::fromUtf8(g_mime_message_get_message_id(note.message)), kUid);
    EXPECT_FALSE(note.Header("Date").isEmpty());
    EXPECT_EQ(note.Part("html"), QStringLiteral("<b>Jörg Müller</b> 0402222 an 0301111\r\n[TIME] [DATE]"));
    // The plain part must be there and empty; if it were absent, Part would give "<missing>".
    EXPECT_EQ(note.Part("plain"), QString());

    QStringList own;
    for (const QString& line : HeaderBlock(result.eml)) {
        if (line.startsWith(QStringLiteral("X-LU.MO-")))
            own.append(line);
    }
    // The own lines are expected in exactly this order. FILECREATION shows the stamp's time as
    // day.month.year hours:minutes:seconds.
    EXPECT_EQ(own, (QStringList{QStringLiteral("X-LU.MO-FILECREATION:04.03.2026 10:20:30"),
                                QStringLiteral("X-LU.MO-USER:anna"), QStringLiteral("X-LU.MO-COMPUTER:PC1"),
                                QStringLiteral("X-LU.MO-MESSAGETYP:Voice"),
                                QStringLiteral("X-LU.MO-ACCOUNTNAME:Zentrale"), QStringLiteral("X-LU.MO-UID:") + kUid}));

    // ReadXHeaders gives the values upper-cased and parses FILECREATION back to the stamp's time;
    // 0 is what it falls back on.
    const TXData read = ReadXHeaders(QString::fromUtf8(result.eml), 0);
    EXPECT_EQ(read.messageTyp, QStringLiteral("VOICE"));
    EXPECT_EQ(read.uid, kUid.toUpper());
    EXPECT_EQ(read.accountName, QStringLiteral("ZENTRALE"));
    EXPECT_DOUBLE_EQ(read.fileCreation, Stamp().created);
}

TEST(CallNoteComposer, EmptyValuesKeepOrReplaceTheirTags)
{
    const TACC account = Account(QStringLiteral("[CALLFROM]/[NAME]"), QStringLiteral("ohne Platzhalter"));
    const TCallNoteValues values{QStringLiteral("0301111"), QString(), QString(), QString(), QString()};
    // With replaceEmptyValues false, the empty callFrom and name leave both tags in the html.
    const TEMLComposerResult kept = ComposeCallNote(values, QStringLiteral("Anruf"), 2, account, false, Stamp());
    EXPECT_EQ(TParsedNote(kept.eml).Part("html"), QStringLiteral("[CALLFROM]/[NAME]"));
    // An empty callFrom gives an empty From address.
    EXPECT_EQ(TParsedNote(kept.eml).Addresses(GMIME_ADDRESS_TYPE_FROM), QString());
    EXPECT_EQ(kept.smallTemplate, QStringLiteral("ohne Platzhalter"));
    const TEMLComposerResult replaced = ComposeCallNote(values, QStringLiteral("Anruf"), 2, account, true, Stamp());
    // With replaceEmptyValues true, both tags become empty, so only the slash is left.
    EXPECT_EQ(TParsedNote(replaced.eml).Part("html"), QStringLiteral("/"));
}

TEST(CallNoteComposer, HostileCallerTextStaysText)
{
    // The cases are an address list, a CR LF followed by a Bcc line, and SQL text. Each must stay
    // a single From mailbox.
    const QString hostileNumbers[] = {
        QStringLiteral("\"x\" <evil@example.org>, other@example.org"),
        QStringLiteral("030\r\nBcc: victim@example.org"),
        QStringLiteral("'; DROP TABLE msgsys_g001; --"),
    };
    const QString hostileName = QStringLiteral("<script>alert(\"1\")</script> & \"Name\"\r\nX-Evil: 1");
    const TACC account = Account(QStringLiteral("<i>[NAME]</i>"), QStringLiteral("[NAME]"));
    for (const QString& number : hostileNumbers) {
        SCOPED_TRACE(number.toStdString());
        // The subject also carries a CR LF and a Bcc line, which must not become a header of their
        // own.
        const TEMLComposerResult result = ComposeCallNote({QStringLiteral("0301111"), number, hostileName, QString(),
                                                           QString()},
                                                          QStringLiteral("Anruf\r\nBcc: x@y"), 2, account, false, Stamp());
        TParsedNote note(result.eml);
        ASSERT_NE(note.message, nullptr);
        InternetAddressList* from = g_mime_message_get_addresses(note.message, GMIME_ADDRESS_TYPE_FROM);
        // Exactly one address means that a comma or angle brackets did not split the number into
        // several addresses.
        ASSERT_EQ(internet_address_list_length(from), 1);
        QString plain = number;
        plain.remove(QLatin1Char('\r'));
        plain.remove(QLatin1Char('\n'));
        char* addr = g_strdup(internet_address_mailbox_get_addr(
            INTERNET_ADDRESS_MAILBOX(internet_address_list_get_address(from, 0))));
        // The mailbox text may come back quoted; once unquoted, it must equal the number without
        // CR and LF.
        g_mime_utils_unquote_string(addr);
        EXPECT_EQ(QString::fromUtf8(addr), plain);
        g_free(addr);
        // Because CR and LF are removed from the subject, the number and the name, no Bcc or
        // X-Evil header appears.
        EXPECT_EQ(note.Header("Bcc"), QString());
        EXPECT_EQ(note.Header("X-Evil"), QString());
        // In the html the name is escaped, and its CR LF shows as "<br>", so the "X-Evil" text
        // stays inside the italic text.
        EXPECT_EQ(note.Part("html"),
                  QStringLiteral("<i>&lt;script&gt;alert(&quot;1&quot;)&lt;/script&gt; &amp; &quot;Name&quot;<br>"
                                 "X-Evil: 1</i>"));
        // The small template is filled with escaped values too.
        EXPECT_FALSE(result.smallTemplate.contains(QStringLiteral("<script>")));
    }
}

TEST(CallNoteComposer, MessageTypeIndexFromText)
{
    // "Voicerecorder" gives 2 because "Voice" is checked first. "9" is a number outside 0..4, and
    // "abc" and empty text are no type at all.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("voice"), 2}, {QStringLiteral("VOICE"), 2}, {QStringLiteral("Voicerecorder"), 2},
        {QStringLiteral("eMail"), 1}, {QStringLiteral("Fax"), 4},   {QStringLiteral("3"), 3},
        {QStringLiteral("9"), 0},     {QStringLiteral("abc"), 0},   {QString(), 0},
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ(MessageTypeIndex(text), index) << text.toStdString();
}

// Two cases: an encoded word is decoded before the value is upper-cased, and an unreadable date
// falls back on the given time.
TEST(XHeaders, DecodesEncodedWordsBeforeUpperCasing)
{
    const struct {
        QString text;
        QString computer;
        TDateTime created;
    } cases[] = {
        // Base64 data would be ruined by upper-casing it first.
        {QStringLiteral("X-LU.MO-COMPUTER:=?utf-8?b?bcO8bGxlci1wYw==?=\r\nX-LU.MO-FILECREATION:01.02.2026 03:04:05"),
         QStringLiteral("MÜLLER-PC"), EncodeDateTime(2026, 2, 1, 3, 4, 5, 0)},
        {QStringLiteral("x-lu.mo-computer: plain\r\nx-lu.mo-filecreation:kein Datum"), QStringLiteral("PLAIN"), 42},
        {QStringLiteral("Subject: x"), QString(), 0},
    };
    for (const auto& c : cases) {
        // The given 42 shows only for the unreadable date in the second case; the case without own
        // lines expects 0.
        const TXData data = ReadXHeaders(c.text, 42);
        EXPECT_EQ(data.computer, c.computer) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(data.fileCreation, c.created) << c.text.toStdString();
    }
}

} // namespace
} // namespace qn
