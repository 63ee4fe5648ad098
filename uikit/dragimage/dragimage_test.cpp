/*
 * Tests of the drag-image code: filling a template with format functions and a fallback field,
 * escaping special signs, card heights and the rendered card, and the fixed-size drag record and
 * its place in drag data.
 */
#include "foundation/text/datetime.h"
#include "uikit/dragimage/dragpicture.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/dragimage/formatfunctions.h"
#include "uikit/dragimage/htmlspecials.h"
#include "uikit/dragimage/recordtemplate.h"

#include <QMap>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// Thursday, 5 March 2026, 14:07.
const TDateTime kCallTime = EncodeDateTime(2026, 3, 5, 14, 7, 0, 0);

// Fields are keyed by upper-case name, so "[name]" finds NAME. A missing field gives nullopt from
// FieldValue and an empty text from FieldText.
struct MapRecord : ITemplateRecord {
    QMap<QString, QVariant> fields;
    std::optional<QVariant> FieldValue(const QString& name) const override
    {
        if (!fields.contains(name.toUpper()))
            return std::nullopt;
        return fields.value(name.toUpper());
    }
    QString FieldText(const QString& name) const override { return fields.value(name.toUpper()).toString(); }
};

TEST(RecordTemplate, FieldsFormatFunctionsAndFallback)
{
    MapRecord record;
    record.fields = {{u"NAME"_qs, u"Anna"_qs}, {u"DATE"_qs, kCallTime}, {u"NUMBER"_qs, u"0301234"_qs}};
    struct Case {
        const char* templ;
        const char* fallback;
        const char* text;
    } cases[] = {
        {"[NAME] ruft an", "", "Anna ruft an"},
        {"[DATE=FormatDatetime]", "", "Do 05.03.26 14:07"},
        {"[DATE=formatdate]", "", "Do 05.03.26"},
        {"[DATE=FORMATTIME] Uhr", "", "14:07 Uhr"},
        {"[NUMBER=NichtDa]", "", "0301234"},
        {"a[FEHLT]b[name]c", "", "abAnnac"},
        {"ohne Klammern", "NAME", "ohne Klammern"},
        {"", "NAME", "Anna"},
        {"", "", ""},
        {"offen [NAME", "", "offen "},
    };
    // An unregistered function ("NichtDa") gives the field's own text, and an unknown field gives
    // nothing. The fallback counts only when the template has no pieces at all. An unclosed field
    // at the end ("offen [NAME") is dropped.
    for (const Case& c : cases)
        EXPECT_EQ(FillRecordTemplate(QString::fromUtf8(c.templ), record, QString::fromUtf8(c.fallback)), QString::fromUtf8(c.text))
            << c.templ;

    // A function registered later is found by its name in any letter case.
    RegisterFormatFunction(u"Gross"_qs, [](const QVariant& value) { return value.toString().toUpper(); });
    EXPECT_EQ(FillRecordTemplate(u"[NAME=gross]"_qs, record), u"ANNA");
    // An unknown name gives an empty function, which tests as false.
    EXPECT_FALSE(FindFormatFunction(u"Unbekannt"_qs));
}

TEST(HtmlSpecials, SignsBecomeEntitiesAndEuroOnlyAsAWord)
{
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"A & B", "A &amp; B"},
        {"A&B", "A&B"},
        {"A &", "A &"},
        {"\" B", "\" B"},
        {"sagt \" hallo", "sagt &quot; hallo"},
        {"\u00A7 \u2030 \u00AE \u00A9 \u00B6 \u2122", "&sect; &permil; &reg; &copy; &para; &trade;"},
        {"5 euro", "5 &euro;"},
        {"5 EURO.", "5 &euro;."},
        {"eUrO", "&euro;"},
        {"Euro-Preis", "&euro;-Preis"},
        {"Europa", "Europa"},
        {"Neuroth", "Neuroth"},
        {"euros", "euros"},
    };
    // "&" and a double quote change only with a blank on each side. "euro" changes only as a whole
    // word: a hyphen ends the word in "Euro-Preis", while "Europa" and "euros" stay as they are.
    for (const Case& c : cases)
        EXPECT_EQ(HtmlEscapeSpecials(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
}

TEST(DragPicture, HeightsAndTheCard)
{
    struct Case {
        int measured;
        int box;
        int height;
    } cases[] = {{30, 100, 38}, {120, 100, -146}, {98, 100, 120}, {99, 100, -121}, {0, 100, 2}};
    // Traced: 30 + 2 = 32, and 32 × 1.2 = 38.4, cut to 38. 120 + 2 = 122 > 100, so -122 × 1.2 =
    // -146.4, cut toward zero to -146. 98 + 2 = 100 does not exceed 100, so 120. 99 gives -121.2,
    // cut to -121. 0 gives 2.4, cut to 2.
    for (const Case& c : cases)
        EXPECT_EQ(FittedHeight(c.measured, c.box), c.height) << c.measured;

    const QFont font(u"Tahoma"_qs, 9);
    const QImage card = RenderHtmlToImage(u"<b>Anna Muster</b><br>0301234567"_qs, nullptr, font);
    EXPECT_EQ(card.width(), kDragPictureWidth);
    // The card is as high as the absolute value of the fitted height, measured at width 200 in a
    // box 100 high.
    EXPECT_EQ(card.height(), std::abs(MeasureHtmlHeight(font, nullptr, 200, 100, u"<b>Anna Muster</b><br>0301234567"_qs)));
    EXPECT_LT(card.height(), kDragPictureBoxHeight);
    EXPECT_EQ(card.pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0)) << "silver frame";
    const QColor lower = card.pixelColor(card.width() - 3, card.height() - 3);
    EXPECT_EQ(lower.red(), 0xFF);
    EXPECT_NEAR(lower.green(), 0xE4, 4) << "the lower half ends near 0x96E4FF";
    EXPECT_NEAR(lower.blue(), 0x96, 8);

    QString tall;
    for (int i = 0; i < 60; ++i)
        tall += u"Zeile<br>"_qs;
    // Sixty lines ask for more than the limit, so the height is clamped to kMaxDragPictureHeight.
    EXPECT_EQ(RenderHtmlToImage(tall, nullptr, font).height(), kMaxDragPictureHeight);

    // The word is drawn as the sign.
    EXPECT_EQ(RenderHtmlToImage(u"5 euro"_qs, nullptr, font), RenderHtmlToImage(u"5 \u20AC"_qs, nullptr, font));
    EXPECT_NE(RenderHtmlToImage(u"Europa"_qs, nullptr, font), RenderHtmlToImage(u"\u20ACpa"_qs, nullptr, font));
}

TEST(DragRecord, LayoutAndLimits)
{
    const std::optional<QByteArray> block = WriteDragRecord(QLatin1StringView(kMessageDataName), "abc");
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size(), 64177);
    EXPECT_EQ(block->first(12), "TMessageData");
    EXPECT_EQ(block->sliced(12, 9), QByteArray(9, '\0'));
    // Layout: the name at offset 0, zero padding up to offset 21, then the stream from offset 21.
    EXPECT_EQ(block->sliced(21, 3), "abc");
    EXPECT_EQ(block->sliced(24), QByteArray(64177 - 24, '\0'));

    struct Case {
        const char* name;
        QByteArray name_;
        qsizetype streamSize;
        bool written;
        const char* nameRead;
    } cases[] = {
        {"full stream", "TMessageData", 64001, true, "TMessageData"},
        {"one byte too many", "TMessageData", 64002, false, nullptr},
        {"far too long", "TMessageData", 100000, false, nullptr},
        {"name cut at 21", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 10, true, "ABCDEFGHIJKLMNOPQRSTU"},
        {"name trimmed", "\x01  Name \t", 0, true, "Name"},
        {"name in Windows-1252", "M\xfcller", 5, true, "M\u00FCller"},
    };
    // 64001 bytes fit exactly and one byte more is refused. A 30-byte name is cut to 21 bytes.
    // Control characters and blanks at both ends are trimmed when the block is read. Byte 0xFC
    // makes the round trip through Windows-1252 as ü.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream(c.streamSize, 'x');
        const std::optional<QByteArray> written = WriteDragRecord(QString::fromLatin1(c.name_), stream);
        ASSERT_EQ(written.has_value(), c.written);
        if (!written)
            continue;
        const std::optional<TDragRecord> read = ReadDragRecord(*written);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, QString::fromUtf8(c.nameRead));
        // The stream read back is always 64001 bytes, and the count of 'x' shows that its padding
        // holds none.
        EXPECT_EQ(read->stream.size(), 64001);
        EXPECT_EQ(read->stream.first(c.streamSize), stream);
        EXPECT_EQ(read->stream.count('x'), c.streamSize);
    }

    EXPECT_FALSE(ReadDragRecord(block->first(64176))) << "a short block is refused";
    EXPECT_FALSE(ReadDragRecord({})) << "an empty one too";
    EXPECT_TRUE(ReadDragRecord(QByteArray(*block + QByteArray(100, 'z')))) << "bytes after the block are ignored";
}

TEST(DragRecord, OfferedInDragDataOnlyWhenItFits)
{
    QMimeData data;
    ASSERT_TRUE(SetDragRecord(data, QLatin1StringView(kMessageDataName), "Zeile"));
    EXPECT_EQ(data.data(QLatin1StringView(kDragRecordMimeType)).size(), kDragRecordSize);
    const std::optional<TDragRecord> read = DragRecordOf(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QLatin1StringView(kMessageDataName));
    EXPECT_TRUE(read->stream.startsWith("Zeile"));

    QMimeData big;
    // 70000 bytes do not fit, so nothing is offered and DragRecordOf finds nothing.
    EXPECT_FALSE(SetDragRecord(big, QLatin1StringView(kMessageDataName), QByteArray(70000, 'x')));
    EXPECT_FALSE(big.hasFormat(QLatin1StringView(kDragRecordMimeType)));
    EXPECT_FALSE(DragRecordOf(big));
}

} // namespace
