/*
 * Reads attribute values out of one tag's text by plain substring search, not by splitting it into
 * tokens. TagAttributeValue finds a name after the "<" and takes the next double-quoted text; the
 * Read* functions build on it, on ReadTagNumber for digits and on ParseMarkupColor for "#RRGGBB"
 * or colour names. A name matches wherever it occurs, even inside another name or a value. Numbers
 * are capped at MaxTagNumber, and broken input gives defaults or partial values, not errors.
 */
#include "uikit/minihtmlattributes.h"

#include <array>

namespace qn {

namespace {

// The searched part of a tag excludes its "<" so that a name never matches the bracket.
constexpr qsizetype searchFrom = 1;

// Dropping a trailing ">" keeps an unclosed quote from carrying the bracket into a value.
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
    // For example "G" (0x47) gives 7.
    return u & 0xF; // no hexadecimal digit: some value, never an error
}

int hexByte(QStringView value, qsizetype at)
{
    // Missing digits count as 0: "#F" gives 15 * 16 + 0 = 240 for the first byte.
    const int high = at < value.size() ? hexDigit(value[at]) : 0;
    const int low = at + 1 < value.size() ? hexDigit(value[at + 1]) : 0;
    return high * 16 + low;
}

TColor hexColor(QStringView value)
{
    // Index 0 is the "#": "#FF8000" gives 255, 128 and 0.
    return RGBColor(hexByte(value, 1), hexByte(value, 3), hexByte(value, 5));
}

int fontSizePoints(int size)
{
    static constexpr std::array<int, 5> htmlSizes{8, 10, 12, 14, 16};
    // Sizes 1 to 5 map to 8 to 16 points; other values are taken as points, so 3 gives 12 and 7
    // stays 7.
    return size >= 1 && size <= 5 ? htmlSizes[size_t(size - 1)] : size;
}

std::optional<int> readFontSize(QStringView tag)
{
    const qsizetype name = tag.indexOf(u"SIZE", searchFrom, Qt::CaseInsensitive);
    if (name < 0)
        return std::nullopt;
    const qsizetype equals = tag.indexOf(u'=', name);
    if (equals < 0)
        return std::nullopt;
    const qsizetype quote = tag.indexOf(u'"', equals);
    // Digits start after the first quote found past "=", or right after "=" when there is none:
    // SIZE=3 reads 3, which gives 12 points.
    const qsizetype digits = quote >= 0 ? quote + 1 : equals + 1;
    // The start is bounded by the body length.
    return fontSizePoints(ReadTagNumber(tagBody(tag).mid(qMin(digits, tagBody(tag).size()))));
}

std::optional<TColor> readBodyColor(QStringView value)
{
    // A "#" anywhere starts a hex colour; otherwise a value holding "CL" is looked up by name,
    // with black for an unknown name, and anything else leaves the colour unset.
    const qsizetype hash = value.indexOf(u'#');
    if (hash >= 0)
        return hexColor(value.mid(hash));
    if (value.contains(u"CL", Qt::CaseInsensitive))
        return ColorFromName(value).value_or(clBlack);
    return std::nullopt;
}

} // namespace

// Returns the text between the first two quotes after the name: FACE in <FONT FACE="Arial"> gives
// Arial. A missing name or opening quote gives an empty view; a missing closing quote gives the
// rest of the body.
QStringView TagAttributeValue(QStringView tag, QStringView name, Qt::CaseSensitivity cs)
{
    const QStringView body = tagBody(tag);
    const qsizetype at = body.indexOf(name, searchFrom, cs);
    if (at < 0)
        return {};
    const qsizetype open = body.indexOf(u'"', at + name.size());
    if (open < 0)
        return {};
    const qsizetype close = body.indexOf(u'"', open + 1);
    return close < 0 ? body.mid(open + 1) : body.mid(open + 1, close - open - 1);
}

int ReadTagNumber(QStringView value)
{
    qsizetype i = 0;
    // Only spaces are skipped; a sign or any other character ends the number at 0.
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
    // An unknown name gives black, not an unset colour; only an empty value gives none.
    return ColorFromName(value).value_or(clBlack);
}

QString AnchorTarget(QStringView tag)
{
    const QStringView body = tagBody(tag);
    // The first quoted text in the tag is taken, whatever attribute holds it.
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
    // The first "X" after "<" is taken, even inside another word.
    const qsizetype name = body.indexOf(u'X', searchFrom, Qt::CaseInsensitive);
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
    // At most nine ASCII digits, so toInt cannot overflow: X="12" gives 12, while X=12 gives
    // nothing.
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
    // 450 gives 90.
    return ReadTagNumber(TagAttributeValue(tag, u"A", Qt::CaseInsensitive)) % 360;
}

TFontTagAttributes ReadFontTag(QStringView tag)
{
    TFontTagAttributes font;
    font.face = TagAttributeValue(tag, u"FACE", Qt::CaseInsensitive).toString();
    // The leading space keeps this search from matching the COLOR inside BGCOLOR.
    font.color = ParseMarkupColor(TagAttributeValue(tag, u" COLOR", Qt::CaseInsensitive));
    font.bgColor = ParseMarkupColor(TagAttributeValue(tag, u"BGCOLOR", Qt::CaseInsensitive));
    font.pointSize = readFontSize(tag);
    return font;
}

TParagraphTagAttributes ReadParagraphTag(QStringView tag)
{
    TParagraphTagAttributes paragraph;
    const QStringView align = TagAttributeValue(tag, u"ALIGN", Qt::CaseInsensitive);
    // The checks run in order, so the last word found wins: CENTER over LEFT, and LEFT over RIGHT.
    if (align.contains(u"RIGHT", Qt::CaseInsensitive))
        paragraph.align = THtmlAlign::Right;
    if (align.contains(u"LEFT", Qt::CaseInsensitive))
        paragraph.align = THtmlAlign::Left;
    if (align.contains(u"CENTER", Qt::CaseInsensitive))
        paragraph.align = THtmlAlign::Center;
    // Without the word, indent keeps its default value.
    if (tag.indexOf(u"INDENT", searchFrom, Qt::CaseInsensitive) >= 0)
        paragraph.indent = ReadTagNumber(TagAttributeValue(tag, u"INDENT", Qt::CaseInsensitive));
    // The first "BGCOLOR" may be the start of "BGCOLORTO": then both read the same value.
    paragraph.bgColor = ParseMarkupColor(TagAttributeValue(tag, u"BGCOLOR", Qt::CaseInsensitive));
    paragraph.bgColorTo = ParseMarkupColor(TagAttributeValue(tag, u"BGCOLORTO", Qt::CaseInsensitive));
    return paragraph;
}

TBodyTagAttributes ReadBodyTag(QStringView tag)
{
    TBodyTagAttributes body;
    body.background = TagAttributeValue(tag, u"BACKGROUND", Qt::CaseInsensitive).toString().toUpper();
    body.bgColor = readBodyColor(TagAttributeValue(tag, u"BGCOLOR", Qt::CaseInsensitive));
    return body;
}

TImageTagAttributes ReadImageTag(QStringView tag)
{
    TImageTagAttributes image;
    image.source = TagAttributeValue(tag, u"SRC", Qt::CaseInsensitive).toString();
    image.alternative = TagAttributeValue(tag, u"ALT", Qt::CaseInsensitive).toString().toUpper();
    image.width = ReadTagNumber(TagAttributeValue(tag, u"WIDTH", Qt::CaseInsensitive));
    image.height = ReadTagNumber(TagAttributeValue(tag, u"HEIGHT", Qt::CaseInsensitive));
    // A quoted TOP anywhere in the tag sets Top, and it is checked before MIDDLE.
    if (tag.contains(u"\"TOP", Qt::CaseInsensitive))
        image.align = TImageTextAlign::Top;
    else if (tag.contains(u"\"MIDDLE", Qt::CaseInsensitive))
        image.align = TImageTextAlign::Middle;
    return image;
}

} // namespace qn
