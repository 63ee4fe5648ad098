/*
 * Checks the mini-HTML tokenizer and the tag attribute readers by comparing compact string forms.
 * describe parses a text and joins its tokens with "|", writing text runs as "text:" plus their
 * characters and tags as kindName's label, so each table row states a whole expected token stream
 * in one string. The table rows cover tag selection by leading letters, unclosed and cut-off tags,
 * line breaks, entities and the two ampersand rules. The later tests call ReplacePieceEntities,
 * StripMnemonics, ReadTagNumber and the readers for FONT, IND, A, P, IMG, BODY and R tags
 * directly. Each expectation streams the case name or input, so a failing row names itself.
 */
#include "uikit/minihtml/minihtmlattributes.h"
#include "uikit/minihtml/minihtmlmarkup.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace qn {
namespace {

// Gives each kind the label used in the expected strings: an end tag is its start label with a
// leading "/". ScriptEnd is labelled "/SUB", so a closing SUP tag would also print as "/SUB".
const char* kindName(THtmlTagKind kind)
{
    switch (kind) {
    case THtmlTagKind::Text: return "text";
    case THtmlTagKind::Skip: return "skip";
    case THtmlTagKind::Bold: return "B";
    case THtmlTagKind::BoldEnd: return "/B";
    case THtmlTagKind::Blink: return "BLINK";
    case THtmlTagKind::BlinkEnd: return "/BLINK";
    case THtmlTagKind::LineBreak: return "BR";
    case THtmlTagKind::Body: return "BODY";
    case THtmlTagKind::Italic: return "I";
    case THtmlTagKind::ItalicEnd: return "/I";
    case THtmlTagKind::Indent: return "IND";
    case THtmlTagKind::Image: return "IMG";
    case THtmlTagKind::Underline: return "U";
    case THtmlTagKind::UnderlineEnd: return "/U";
    case THtmlTagKind::List: return "UL";
    case THtmlTagKind::ListEnd: return "/UL";
    case THtmlTagKind::ListItem: return "LI";
    case THtmlTagKind::ListItemEnd: return "/LI";
    case THtmlTagKind::Strike: return "S";
    case THtmlTagKind::StrikeEnd: return "/S";
    case THtmlTagKind::Shadow: return "SH";
    case THtmlTagKind::ShadowEnd: return "/SH";
    case THtmlTagKind::Subscript: return "SUB";
    case THtmlTagKind::Superscript: return "SUP";
    case THtmlTagKind::ScriptEnd: return "/SUB";
    case THtmlTagKind::Highlight: return "HI";
    case THtmlTagKind::HighlightEnd: return "/HI";
    case THtmlTagKind::Rule: return "HR";
    case THtmlTagKind::Error: return "E";
    case THtmlTagKind::ErrorEnd: return "/E";
    case THtmlTagKind::Hidden: return "Z";
    case THtmlTagKind::HiddenEnd: return "/Z";
    case THtmlTagKind::Rotate: return "R";
    case THtmlTagKind::RotateEnd: return "/R";
    case THtmlTagKind::Font: return "FONT";
    case THtmlTagKind::FontEnd: return "/FONT";
    case THtmlTagKind::Anchor: return "A";
    case THtmlTagKind::AnchorEnd: return "/A";
    case THtmlTagKind::Paragraph: return "P";
    case THtmlTagKind::ParagraphEnd: return "/P";
    }
    // Reached only for a value outside the enumerators, because the switch has no default and
    // names every kind.
    return "?";
}

// "text:ab|B|text:c": the tokens of a parsed text in one line.
QString describe(const QString& text, TAmpersandRule rule = TAmpersandRule::Mnemonic)
{
    // Parses with the given rule, which is Mnemonic by default. Text tokens print their characters
    // after "text:" and tags print only their label. An empty input yields no tokens and therefore
    // an empty string, which is what the "empty" row expects.
    const THtmlMarkup markup = ParseMiniHtml(text, rule);
    QStringList parts;
    for (const THtmlToken& token : markup.tokens) {
        if (token.kind == THtmlTagKind::Text)
            parts << QStringLiteral("text:") + markup.tokenText(token).toString();
        else
            parts << QString::fromLatin1(kindName(token.kind));
    }
    return parts.join(u'|');
}

// input and expected are UTF-16 literals, so expected text can hold non-ASCII characters written
// as escapes, such as the euro sign.
struct TMarkupCase {
    const char* name;
    const char16_t* input;
    const char16_t* expected;
};

TEST(MiniHtmlMarkup, TokensFollowTheRecognitionRules)
{
    // Worked rows: "<blue>" is BLINK and "<em>" is E because only leading letters count, while
    // "<bx>" and "<span>" are skip. "</span>" is /S. "<#12>" loses its brackets, leaving "#12"
    // glued to "a". A lone LF is dropped, so "c\nd" gives "cd". Under the mnemonic rule "&amp;"
    // yields "&&", so "&amp;amp;" becomes "&&amp;" and then "&&&", where it stops changing.
    // "&euro" without a semicolon and a trailing "&" stay as written. "&lt;" and "&gt;" are left
    // untouched here.
    const TMarkupCase cases[] = {
        {"nested", u"<b><i>x</i></b>", u"B|I|text:x|/I|/B"},
        {"unclosed tags", u"<b><u>x", u"B|U|text:x"},
        {"improperly nested", u"<b>a<i>b</b>c</i>", u"B|text:a|I|text:b|/B|text:c|/I"},
        {"any case", u"<B>x</b><bR>", u"B|text:x|/B|BR"},
        {"unknown tags skipped", u"<q>x</q><h1>y", u"skip|text:x|skip|skip|text:y"},
        {"selected by first letters", u"<blue><em>x</e><hr>", u"BLINK|E|text:x|/E|HR"},
        {"b family", u"<bl></blink><body bgcolor=\"x\"><bx>", u"BLINK|/BLINK|BODY|skip"},
        {"i family", u"<i><ind x=\"5\"><img src=\"a\"></i>", u"I|IND|IMG|/I"},
        {"u family", u"<u></u><ul></ul><li></li>", u"U|/U|UL|/UL|LI|/LI"},
        {"s family", u"<s></s><sh></sh><sub></sub><SUP></span><span>",
            u"S|/S|SH|/SH|SUB|/SUB|SUP|/S|skip"},
        {"the rest", u"<hi></hi><z></z><r a=\"9\"></r><font></font><a href=\"t\"></a><p></p>",
            u"HI|/HI|Z|/Z|R|/R|FONT|/FONT|A|/A|P|/P"},
        {"tag without closing bracket ends the text", u"a<b c d", u"text:a|B"},
        {"cut-off tag read by its name", u"a<br x", u"text:a|BR"},
        {"short rest after < dropped", u"a<b", u"text:a"},
        {"lone < dropped", u"a<", u"text:a"},
        {"< before a blank is a skipped tag", u"a < b> c", u"text:a |skip|text: c"},
        {"end tag needs four characters", u"</>x", u"skip|text:x"},
        {"first <# loses < and its >", u"<#12>a<#3>", u"text:#12a|skip"},
        {"CR LF and lone CR break, lone LF joins", u"a\r\nb\rc\nd", u"text:a|BR|text:b|BR|text:cd"},
        {"entities outside pieces", u"&amp;&QUOT;&euro;&sect;", u"text:&&\"\u20AC\u00A7"},
        {"repeated until stable", u"&amp;amp;", u"text:&&&"},
        {"entity made by an earlier one in the same pass", u"&amp;quot;", u"text:&\""},
        {"any case, next to each other", u"&EuRo;&euro&sect;x&", u"text:\u20AC&euro\u00A7x&"},
        {"piece entities stay for later", u"&lt;b&gt;x", u"text:&lt;b&gt;x"},
        {"empty", u"", u""},
    };
    for (const TMarkupCase& c : cases)
        EXPECT_EQ(describe(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected)) << c.name;
}

// Under the Literal rule "&amp;" yields a single "&", where the Mnemonic rule used by the table
// gives "&&".
TEST(MiniHtmlMarkup, LiteralAmpersandRuleShowsOneAmpersandForTheEntity)
{
    EXPECT_EQ(describe(QStringLiteral("a &amp; b"), TAmpersandRule::Literal), QStringLiteral("text:a & b"));
}

TEST(MiniHtmlMarkup, PieceEntitiesAndMnemonics)
{
    // ReplacePieceEntities changes the string in place and matches entity names in any case
    // ("&LT;" as well as "&gt;"). Each entity becomes one character.
    QString piece = QStringLiteral("&LT;b&gt;&nbsp;x");
    ReplacePieceEntities(piece);
    EXPECT_EQ(piece, QStringLiteral("<b> x"));

    // The underlined indices count positions in the shown text, not in the input. "&&" shows one
    // "&" and marks nothing, "&D" marks index 0, "a& b" marks the blank at index 1, and a trailing
    // "&" is dropped with no mark.
    struct {
        const char16_t* input;
        const char16_t* shown;
        QList<qsizetype> underlined;
    } const cases[] = {
        {u"&&", u"&", {}},
        {u"&Datei", u"Datei", {0}},
        {u"a& b", u"a b", {1}},
        {u"ab&", u"ab", {}},
    };
    for (const auto& c : cases) {
        QString shown;
        // Holds four indices inline. It is copied into a QList below only because the expected
        // lists are QLists.
        QVarLengthArray<qsizetype, 4> underlined;
        StripMnemonics(QString::fromUtf16(c.input), shown, underlined);
        EXPECT_EQ(shown, QString::fromUtf16(c.shown));
        EXPECT_EQ(QList<qsizetype>(underlined.begin(), underlined.end()), c.underlined) << shown.toStdString();
    }
}

TEST(MiniHtmlAttributes, FontTagInAnyCaseAndOrder)
{
    // Attribute names are matched in any case and any order, and size "3" becomes 12 points.
    const TFontTagAttributes font = ReadFontTag(u"<font SiZe=\"3\" FaCe=\"Tahoma\" Color=\"#ff0000\">");
    EXPECT_EQ(font.face, QStringLiteral("Tahoma"));
    EXPECT_EQ(font.pointSize, 12);
    EXPECT_EQ(font.color, clRed);
    EXPECT_FALSE(font.bgColor);

    // An empty optional means the attribute was absent or not read. Rows: unquoted values are
    // ignored, while the quoted unknown word "red" reads as clBlack. Of eight hex digits, only the
    // first six give the colour. Sizes 1, 3 and 5 become 8, 12 and 16 points, while 11 and 0 are
    // kept as given. An unquoted size followed by another attribute gives 0. An overlong number
    // stops at MaxTagNumber, and a bare "size" gives nothing.
    struct {
        const char16_t* tag;
        std::optional<TColor> color;
        std::optional<TColor> bgColor;
        std::optional<int> points;
    } const cases[] = {
        {u"<FONT color=\"#00ff80\">", RGBColor(0, 0xFF, 0x80), {}, {}},
        {u"<FONT color=\"#00FF80\">", RGBColor(0, 0xFF, 0x80), {}, {}},
        {u"<FONT  color=\"#000099FF\" size=\"14\">", RGBColor(0, 0, 0x99), {}, 14},
        {u"<FONT color=\"clNavy\">", clNavy, {}, {}},
        {u"<FONT color=\"clHighlight\">", clHighlight, {}, {}},
        {u"<FONT color=\"red\">", clBlack, {}, {}},
        {u"<FONT color=red>", {}, {}, {}},
        {u"<FONT bgcolor=\"clYellow\">", {}, clYellow, {}},
        {u"<FONT size=3>", {}, {}, 12},
        {u"<FONT size=\"1\">", {}, {}, 8},
        {u"<FONT size=\"5\">", {}, {}, 16},
        {u"<FONT size=\"11\">", {}, {}, 11},
        {u"<FONT size=\"0\">", {}, {}, 0},
        {u"<FONT size=3 face=\"Arial\">", {}, {}, 0},
        {u"<FONT size=\"99999999999999\">", {}, {}, MaxTagNumber},
        {u"<FONT size>", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const TFontTagAttributes read = ReadFontTag(QString::fromUtf16(c.tag));
        const std::string name = QString::fromUtf16(c.tag).toStdString();
        EXPECT_EQ(read.color, c.color) << name;
        EXPECT_EQ(read.bgColor, c.bgColor) << name;
        EXPECT_EQ(read.pointSize, c.points) << name;
    }
}

TEST(MiniHtmlAttributes, OtherTags)
{
    // The IND position needs a quoted value made only of digits. "x=20" and "2a" both give no
    // value.
    EXPECT_EQ(IndentTagPosition(u"<IND x=\"20\">"), 20);
    EXPECT_EQ(IndentTagPosition(u"<ind X=\"7\">"), 7);
    EXPECT_FALSE(IndentTagPosition(u"<IND x=20>"));
    EXPECT_FALSE(IndentTagPosition(u"<IND x=\"2a\">"));

    // AnchorTarget takes an href or a name value with its case kept, and gives an empty string
    // when the value is not quoted.
    EXPECT_EQ(AnchorTarget(u"<a href=\"Mailto:Info@Example.org\">"), QStringLiteral("Mailto:Info@Example.org"));
    EXPECT_EQ(AnchorTarget(u"<A name=\"ziel\">"), QStringLiteral("ziel"));
    EXPECT_EQ(AnchorTarget(u"<a href=ziel>"), QString());

    const TParagraphTagAttributes centred = ReadParagraphTag(u"<p Align=\"center\" indent=\"10\" bgcolor=\"#0000FF\">");
    EXPECT_EQ(centred.align, THtmlAlign::Center);
    EXPECT_EQ(centred.indent, 10);
    EXPECT_EQ(centred.bgColor, clBlue);
    // A bgcolorto attribute given alone also sets bgColor, and an absent align stays empty.
    const TParagraphTagAttributes gradientOnly = ReadParagraphTag(u"<P bgcolorto=\"#00FF00\">");
    EXPECT_EQ(gradientOnly.bgColor, clLime);
    EXPECT_EQ(gradientOnly.bgColorTo, clLime);
    EXPECT_FALSE(gradientOnly.align);

    // alt and BODY background values come back upper-cased, while src keeps its case. align is
    // matched in any case.
    const TImageTagAttributes image = ReadImageTag(u"<IMG src=\"Logo\" alt=\"hover\" width=\"20\" height=\"10\" align=\"middle\">");
    EXPECT_EQ(image.source, QStringLiteral("Logo"));
    EXPECT_EQ(image.alternative, QStringLiteral("HOVER"));
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.align, TImageTextAlign::Middle);
    EXPECT_EQ(ReadImageTag(u"<img src=\"idx:2\" ALIGN=\"Top\">").align, TImageTextAlign::Top);

    EXPECT_EQ(ReadBodyTag(u"<BODY bgcolor=\"clRed\">").bgColor, clRed);
    // A character before "#" is passed over, but a word that is not a known colour name gives no
    // colour.
    EXPECT_EQ(ReadBodyTag(u"<BODY bgcolor=\"x#00FF00\">").bgColor, clLime);
    EXPECT_FALSE(ReadBodyTag(u"<BODY bgcolor=\"red\">").bgColor);
    EXPECT_EQ(ReadBodyTag(u"<BODY background=\"tile\">").background, QStringLiteral("TILE"));

    // An angle of 450 reads as 90. ReadTagNumber skips leading blanks, stops at the first
    // non-digit, and returns 0 for empty input.
    EXPECT_EQ(RotateTagAngle(u"<R A=\"450\">"), 90);
    EXPECT_EQ(ReadTagNumber(u"  42px"), 42);
    EXPECT_EQ(ReadTagNumber(u""), 0);
}

} // namespace
} // namespace qn
