/*
 * Reads attribute values from raw tag text for the renderer. Names are plain substring searches
 * for upper-case ASCII, folded only for a-z and starting after the "<", with values taken between
 * double quotes. Attributes are not split apart, so one name can match inside another or inside a
 * value. Numbers are leading decimal digits capped at MaxTagNumber, and colours are "#RRGGBB" or
 * names. The per-tag readers gather these into structs whose optional fields stay empty for what
 * was absent.
 */
#include "uikit/minihtml/minihtmlattributes.h"

#include <array>

namespace qn {

namespace {

// The searched part of a tag excludes its "<" so that a name never matches the bracket.
constexpr qsizetype searchFrom = 1;

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Tag texts are upper-cased the way the class library did it, letters a-z only; the needles
// are upper-case ASCII. Much cheaper than a full case-folding search on the hot path.
qsizetype findNoCase(QStringView text, QStringView needle, qsizetype from = 0)
{
    // When the needle is longer than the text, last is negative, the loop never runs, and -1 is
    // returned.
    const qsizetype last = text.size() - needle.size();
    for (qsizetype i = qMax<qsizetype>(0, from); i <= last; ++i) {
        qsizetype k = 0;
        while (k < needle.size() && asciiUpper(text[i + k].unicode()) == needle[k].unicode())
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

bool containsNoCase(QStringView text, QStringView needle)
{
    return findNoCase(text, needle) >= 0;
}

// Drops a trailing ">" so values and numbers are read only up to the tag's end.
QStringView tagBody(QStringView tag)
{
    return tag.endsWith(u'>') ? tag.chopped(1) : tag;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    // For example, "G" (0x47) reads as 7.
    return u & 0xF; // no hexadecimal digit: some value, never an error
}

int hexByte(QStringView value, qsizetype at)
{
    // Missing digits read as 0: "#F" gives 15 * 16 + 0 = 240 for red.
    const int high = at < value.size() ? hexDigit(value[at]) : 0;
    const int low = at + 1 < value.size() ? hexDigit(value[at + 1]) : 0;
    return high * 16 + low;
}

TColor hexColor(QStringView value)
{
    // The value starts with "#", and the bytes sit at offsets 1, 3 and 5: "#FF8000" gives 255,
    // 128, 0.
    return RGBColor(hexByte(value, 1), hexByte(value, 3), hexByte(value, 5));
}

int fontSizePoints(int size)
{
    static constexpr std::array<int, 5> htmlSizes{8, 10, 12, 14, 16};
    // Sizes 1 to 5 map to 8, 10, 12, 14 and 16 points, and other numbers are taken as points: 3
    // gives 12 and 20 stays 20.
    return size >= 1 && size <= 5 ? htmlSizes[size_t(size - 1)] : size;
}

std::optional<int> readFontSize(QStringView tag)
{
    const qsizetype name = findNoCase(tag, u"SIZE", searchFrom);
    if (name < 0)
        return std::nullopt;
    // Any "=" after SIZE counts, and then any later double quote; digits start after that quote,
    // or right after "=" if there is none. A SIZE without digits reads as 0, which keeps the base
    // size.
    const qsizetype equals = tag.indexOf(u'=', name);
    if (equals < 0)
        return std::nullopt;
    const qsizetype quote = tag.indexOf(u'"', equals);
    const qsizetype digits = quote >= 0 ? quote + 1 : equals + 1;
    return fontSizePoints(ReadTagNumber(tagBody(tag).mid(qMin(digits, tagBody(tag).size()))));
}

std::optional<TColor> readBodyColor(QStringView value)
{
    // A "#" anywhere in the value starts a hex colour. Otherwise only values containing "CL" are
    // looked up as names, unknown ones giving black, and anything else gives no colour.
    const qsizetype hash = value.indexOf(u'#');
    if (hash >= 0)
        return hexColor(value.mid(hash));
    if (containsNoCase(value, u"CL"))
        return ColorFromName(value).value_or(clBlack);
    return std::nullopt;
}

} // namespace

QStringView TagAttributeValue(QStringView tag, QStringView name)
{
    const QStringView body = tagBody(tag);
    const qsizetype at = findNoCase(body, name, searchFrom);
    if (at < 0)
        return {};
    const qsizetype open = body.indexOf(u'"', at + name.size());
    if (open < 0)
        return {};
    const qsizetype close = body.indexOf(u'"', open + 1);
    // An unclosed quote reads to the end of the tag body.
    return close < 0 ? body.mid(open + 1) : body.mid(open + 1, close - open - 1);
}

int ReadTagNumber(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i] == u' ')
        ++i;
    int number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        number = qMin(number * 10 + (value[i].unicode() - u'0'), MaxTagNumber);
    return number;
}

std::optional<TColor> ParseMarkupColor(QStringView value)
{
    if (value.isEmpty())
        return std::nullopt;
    if (value[0] == u'#')
        return hexColor(value);
    return ColorFromName(value).value_or(clBlack);
}

QString AnchorTarget(QStringView tag)
{
    const QStringView body = tagBody(tag);
    // The first quoted text in the tag, whichever attribute it belongs to.
    const qsizetype open = body.indexOf(u'"');
    if (open < 0)
        return {};
    const qsizetype close = body.indexOf(u'"', open + 1);
    return (close < 0 ? body.mid(open + 1) : body.mid(open + 1, close - open - 1)).toString();
}

std::optional<int> IndentTagPosition(QStringView tag)
{
    // Only a clean number in double quotes moves the position.
    const QStringView body = tagBody(tag);
    const qsizetype name = findNoCase(body, u"X", searchFrom);
    if (name < 0)
        return std::nullopt;
    qsizetype i = name + 1;
    while (i < body.size() && (body[i] == u' ' || body[i] == u'='))
        ++i;
    if (i >= body.size() || body[i] != u'"')
        return std::nullopt;
    const qsizetype close = body.indexOf(u'"', i + 1);
    if (close < 0)
        return std::nullopt;
    const QStringView digits = body.mid(i + 1, close - i - 1);
    // At most nine digits keeps toInt within int range. Non-ASCII digits are rejected even though
    // isDigit accepts them. <IND X="40"> gives 40, while X=40 without quotes gives nothing.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!c.isDigit() || c.unicode() > 0x7F)
            return std::nullopt;
    }
    return qMin(digits.toInt(), MaxTagNumber);
}

int RotateTagAngle(QStringView tag)
{
    // The number is never negative, so the angle is always 0..359.
    return ReadTagNumber(TagAttributeValue(tag, u"A")) % 360;
}

TFontTagAttributes ReadFontTag(QStringView tag)
{
    TFontTagAttributes font;
    font.face = TagAttributeValue(tag, u"FACE").toString();
    // The leading blank keeps this search from matching the COLOR inside BGCOLOR.
    font.color = ParseMarkupColor(TagAttributeValue(tag, u" COLOR"));
    font.bgColor = ParseMarkupColor(TagAttributeValue(tag, u"BGCOLOR"));
    font.pointSize = readFontSize(tag);
    return font;
}

TParagraphTagAttributes ReadParagraphTag(QStringView tag)
{
    TParagraphTagAttributes paragraph;
    const QStringView align = TagAttributeValue(tag, u"ALIGN");
    // The checks run in turn and a later match wins, so a value containing both RIGHT and CENTER
    // aligns to the centre.
    if (containsNoCase(align, u"RIGHT"))
        paragraph.align = THtmlAlign::Right;
    if (containsNoCase(align, u"LEFT"))
        paragraph.align = THtmlAlign::Left;
    if (containsNoCase(align, u"CENTER"))
        paragraph.align = THtmlAlign::Center;
    // INDENT is set only when its name appears. An unquoted value reads as 0.
    if (findNoCase(tag, u"INDENT", searchFrom) >= 0)
        paragraph.indent = ReadTagNumber(TagAttributeValue(tag, u"INDENT"));
    // The first "BGCOLOR" may be the start of "BGCOLORTO": then both read the same value.
    paragraph.bgColor = ParseMarkupColor(TagAttributeValue(tag, u"BGCOLOR"));
    paragraph.bgColorTo = ParseMarkupColor(TagAttributeValue(tag, u"BGCOLORTO"));
    return paragraph;
}

TBodyTagAttributes ReadBodyTag(QStringView tag)
{
    TBodyTagAttributes body;
    body.background = TagAttributeValue(tag, u"BACKGROUND").toString().toUpper();
    body.bgColor = readBodyColor(TagAttributeValue(tag, u"BGCOLOR"));
    return body;
}

TImageTagAttributes ReadImageTag(QStringView tag)
{
    TImageTagAttributes image;
    image.source = TagAttributeValue(tag, u"SRC").toString();
    image.alternative = TagAttributeValue(tag, u"ALT").toString().toUpper();
    image.width = ReadTagNumber(TagAttributeValue(tag, u"WIDTH"));
    image.height = ReadTagNumber(TagAttributeValue(tag, u"HEIGHT"));
    // Any double quote directly followed by TOP or MIDDLE anywhere in the tag sets the alignment;
    // otherwise it stays Bottom.
    if (containsNoCase(tag, u"\"TOP"))
        image.align = TImageTextAlign::Top;
    else if (containsNoCase(tag, u"\"MIDDLE"))
        image.align = TImageTextAlign::Middle;
    return image;
}

} // namespace qn
