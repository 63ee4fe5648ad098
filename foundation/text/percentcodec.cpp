/*
 * Writes the %-escape codec and CSV quoting once, as templates over QByteArray and QString. codeOf
 * turns each byte or UTF-16 unit into a char16_t, so both types share the escapeOf and unescapeOf
 * tables. quoteForm adds the double-quote pair to those tables. Byte CSV quoting writes straight
 * into a buffer sized in advance.
 */
#include "foundation/text/percentcodec.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace qn {

namespace {

// The escape letter of a character, or 0 when it is written as it is.
char escapeOf(char16_t ch, bool quoteForm)
{
    // Only ASCII codes match, so bytes from 128 up and all other UTF-16 units are copied
    // unchanged.
    switch (ch) {
    case 0: return '0';
    case '\r': return 'c';
    case '\n': return 'n';
    case '%': return '%';
    case '"': return quoteForm ? '|' : 0;
    default: return 0;
    }
}

// The character an escape letter stands for, or -1 when the pair is no escape.
int unescapeOf(char16_t letter, bool quoteForm)
{
    switch (letter) {
    case '0': return 0;
    case 'c': return '\r';
    case 'n': return '\n';
    case '%': return '%';
    // "%|" decodes to a quote only in the quote form; the plain form keeps both characters.
    case '|': return quoteForm ? '"' : -1;
    default: return -1;
    }
}

// Going through unsigned char keeps bytes 128..255 positive instead of sign-extending them.
char16_t codeOf(char ch) { return static_cast<unsigned char>(ch); }
char16_t codeOf(QChar ch) { return ch.unicode(); }

template <typename Text>
Text encode(const Text& text, bool quoteForm)
{
    Text out;
    out.reserve(text.size() + text.size() / 8);
    for (const auto ch : text) {
        const char letter = escapeOf(codeOf(ch), quoteForm);
        if (letter == 0) {
            out.append(ch);
        } else {
            out.append(typename Text::value_type(u'%'));
            out.append(typename Text::value_type(char16_t(letter)));
        }
    }
    return out;
}

template <typename Text>
Text decode(const Text& text, bool quoteForm)
{
    Text out;
    out.reserve(text.size());
    const auto size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto ch = text.at(i);
        // A "%" in the last position has no partner and is copied as it is.
        if (codeOf(ch) != u'%' || i + 1 == size) {
            out.append(ch);
            continue;
        }
        const auto next = text.at(i + 1);
        const int plain = unescapeOf(codeOf(next), quoteForm);
        if (plain < 0) {
            out.append(ch); // not an escape: the "%" stays, the next character follows as data
        } else {
            out.append(typename Text::value_type(char16_t(plain)));
            // Skips the consumed letter. For "%%%", the first pair gives "%" and the final "%" is
            // copied, giving "%%".
            ++i;
        }
    }
    return out;
}

template <typename Text>
Text quote(const Text& text)
{
    Text out;
    out.reserve(text.size() + 2);
    out.append(typename Text::value_type(u'"'));
    for (const auto ch : text) {
        if (codeOf(ch) == u'"')
            out.append(ch);
        out.append(ch);
    }
    out.append(typename Text::value_type(u'"'));
    return out;
}

} // namespace

QByteArray EncodePercentEscapes(const QByteArray& text) { return encode(text, false); }
QByteArray DecodePercentEscapes(const QByteArray& text) { return decode(text, false); }
QByteArray EncodePercentEscapesQ(const QByteArray& text) { return encode(text, true); }
QByteArray DecodePercentEscapesQ(const QByteArray& text) { return decode(text, true); }

QString EncodePercentEscapes(const QString& text) { return encode(text, false); }
QString DecodePercentEscapes(const QString& text) { return decode(text, false); }
QString EncodePercentEscapesQ(const QString& text) { return encode(text, true); }
QString DecodePercentEscapesQ(const QString& text) { return decode(text, true); }

QString QuoteCsvField(const QString& text) { return quote(text); }
void AppendQuotedCsvField(QByteArray& out, QByteArrayView text)
{
    const qsizetype start = out.size();
    // Resizes once to the exact final length: old size, text, one extra byte per quote, and two
    // enclosing quotes. For a"b that is 3 + 1 + 2 = 6, and the closing quote fills the last byte.
    out.resize(start + text.size() + std::count(text.begin(), text.end(), '"') + 2);
    char* at = out.data() + start;
    *at++ = '"';
    for (const char ch : text) {
        if (ch == '"')
            *at++ = '"';
        *at++ = ch;
    }
    *at = '"';
}

void AppendQuotedCsvNumber(QByteArray& out, qint64 number)
{
    // 24 chars hold any qint64; the longest, the minimum with its sign, needs 20.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    AppendQuotedCsvField(out, QByteArrayView(digits, end - digits));
}

QByteArray QuoteCsvField(const QByteArray& text)
{
    QByteArray out;
    // Reserves for the no-quote case; the append resizes further when quotes are doubled.
    out.reserve(text.size() + 2);
    AppendQuotedCsvField(out, text);
    return out;
}
// Only zero is tested: any other quoteChar, whatever its value, quotes with double quotes.
QString QuoteCsvFieldIf(const QString& text, char quoteChar) { return quoteChar == 0 ? text : quote(text); }
QByteArray QuoteCsvFieldIf(const QByteArray& text, char quoteChar) { return quoteChar == 0 ? text : QuoteCsvField(text); }

} // namespace qn
