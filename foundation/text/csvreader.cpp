/*
 * Splits CSV text held in one buffer. init copies the data up to any zero byte and appends a CR
 * and a zero. Next records each field's start and length in m_fields, and FieldText strips the
 * quotes only when a value is asked for. m_endFlag marks that the data is used up, and m_eof marks
 * that the last row was already delivered.
 */
#include "foundation/text/csvreader.h"

#include "foundation/base/exception.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/win1252.h"

#include <QIODevice>

#include <algorithm>

namespace qn {

namespace {
constexpr char kQuote = '"';
constexpr char kRowEnd = '\r';
constexpr char kGermanListSeparator = ';';
} // namespace

TCSVReader::TCSVReader(QIODevice& stream, char delimiter)
    : m_delimiter(delimiter == 0 ? kGermanListSeparator : delimiter)
{
    init(stream.readAll());
}

TCSVReader::TCSVReader(const QByteArray& text, char delimiter)
    : m_delimiter(delimiter == 0 ? kGermanListSeparator : delimiter)
{
    init(text);
}

void TCSVReader::init(const QByteArray& data)
{
    // A zero byte ends the data, as it ends the scan.
    const qsizetype zero = data.indexOf('\0');
    m_buffer = zero < 0 ? data : data.left(zero);
    m_dataEnd = m_buffer.size();
    // The sentinel CR at m_dataEnd stops the scan loop in Next, which checks no bounds itself;
    // m_dataEnd excludes the CR, so it is never taken for data.
    m_buffer.append(kRowEnd);
    m_buffer.append('\0');
    m_fields.reserve(100);
    Reset();
}

void TCSVReader::Reset()
{
    m_pos = 0;
    m_endFlag = false;
    m_eof = false;
    m_fields.clear();
}

void TCSVReader::First()
{
    Reset();
    Next();
}

bool TCSVReader::skipQuoted()
{
    const char* data = m_buffer.constData();
    // Starts after the opening quote. Two quotes in a row are an escaped quote and are stepped
    // over together, so only a lone quote closes the field.
    qsizetype pos = m_pos + 1;
    while (pos < m_dataEnd) {
        if (data[pos] == kQuote) {
            if (pos + 1 < m_dataEnd && data[pos + 1] == kQuote) {
                pos += 2;
                continue;
            }
            m_pos = pos + 1;
            return true;
        }
        ++pos;
    }
    m_pos = m_dataEnd;
    return false;
}

void TCSVReader::storeField(qsizetype fieldStart)
{
    m_fields.push_back({fieldStart, m_pos - fieldStart});
}

void TCSVReader::Next()
{
    m_fields.clear();
    if (m_endFlag) {
        if (m_eof)
            throw Exception(QStringLiteral("Try to read past eof"));
        m_eof = true;
        return;
    }
    const char* data = m_buffer.constData();
    const qsizetype rowStart = m_pos;
    qsizetype fieldStart = m_pos;
    if (data[m_pos] == kQuote && !skipQuoted()) {
        // An unclosed quote runs to the end of the data and still makes the row's last field.
        storeField(fieldStart);
        m_endFlag = true;
        return;
    }
    for (;;) {
        const char ch = data[m_pos];
        if (ch == kRowEnd) {
            // A row end right at the row's start gives no field, so an empty line has zero fields;
            // otherwise the last field runs up to the CR.
            if (m_pos != rowStart)
                storeField(fieldStart);
            if (m_pos >= m_dataEnd) {
                // The data is used up; a row read here is delivered and Eof follows with the
                // next call, so a last row without a line end is not lost.
                m_endFlag = true;
                // Input "a,b" ends at the sentinel with two fields, so m_eof stays false until the
                // next call. Empty input gives no fields and sets Eof at once.
                m_eof = m_fields.empty();
                return;
            }
            ++m_pos;
            // CR followed by LF is one line end. A lone CR still ends the row, and the next
            // character starts the next row.
            if (m_pos < m_dataEnd && data[m_pos] == '\n')
                ++m_pos;
            return;
        }
        if (ch == m_delimiter) {
            storeField(fieldStart);
            ++m_pos;
            fieldStart = m_pos;
            // A quoted field may begin after any delimiter, not only at the row start; skipQuoted
            // jumps its delimiters and line ends before the loop resumes.
            if (data[m_pos] == kQuote && !skipQuoted()) {
                storeField(fieldStart);
                m_endFlag = true;
                return;
            }
            continue;
        }
        ++m_pos;
    }
}

QByteArrayView TCSVReader::FieldText(int index, bool& doubledQuotes) const
{
    doubledQuotes = false;
    if (index < 0 || index >= FieldCount())
        return {};
    const Field& field = m_fields[static_cast<size_t>(index)];
    if (field.length == 0)
        return {};
    const char* start = m_buffer.constData() + field.start;
    if (start[0] != kQuote)
        return QByteArrayView(start, field.length);
    // Only a closing quote is dropped: an unclosed field keeps its last character.
    const qsizetype inner = field.length >= 2 && start[field.length - 1] == kQuote ? field.length - 2 : field.length - 1;
    const QByteArrayView text(start + 1, inner);
    doubledQuotes = text.contains(kQuote);
    return text;
}

QByteArray TCSVReader::GetFieldBytes(int index) const
{
    bool doubledQuotes = false;
    QByteArray text = FieldText(index, doubledQuotes).toByteArray();
    return doubledQuotes ? text.replace("\"\"", "\"") : text;
}

QString TCSVReader::GetField(int index) const
{
    bool doubledQuotes = false;
    const QByteArrayView text = FieldText(index, doubledQuotes);
    return Win1252::decode(doubledQuotes ? GetFieldBytes(index) : text);
}

int TCSVReader::GetFieldIntDef(int index, int defaultValue) const
{
    // Up to nine digits cannot leave the int range.
    constexpr qsizetype kPlainDigits = 9;
    bool doubledQuotes = false;
    const QByteArrayView text = FieldText(index, doubledQuotes);
    // Anything other than one to nine ASCII digits falls back to StrToIntDef on the decoded text,
    // so both paths agree. This covers a sign, a hex prefix, ten digits and doubled quotes.
    if (doubledQuotes || text.isEmpty() || text.size() > kPlainDigits
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return StrToIntDef(GetField(index), defaultValue);
    int value = 0;
    for (const char digit : text)
        value = value * 10 + (digit - '0');
    return value;
}

} // namespace qn
