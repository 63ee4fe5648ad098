#include "linehub/calls/quotedprintable.h"

namespace qn {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsBlank(int c)
{
    return c == ' ' || c == '\t';
}

// Written as it is: printable ASCII but "=", and blanks (unless they end a line).
bool IsSafe(int c)
{
    return (c >= 33 && c <= 126 && c != '=') || IsBlank(c);
}

class TEncoder {
public:
    explicit TEncoder(qsizetype size) { m_out.reserve(size + size / 2 + 8); }

    void Put(uchar c)
    {
        if (c == '\r') {
            FlushPendingEncoded();
            m_pending = '\r';
        } else if (c == '\n') {
            if (m_pending != kNone && m_pending != '\r')
                Hex(m_pending); // a blank ending the line
            m_out += "\r\n";
            m_column = 0;
            m_pending = kNone;
        } else {
            FlushPending();
            if (IsSafe(c)) {
                if (m_column > 74)
                    SoftBreak();
                // A blank waits: at the end of a line it must be encoded.
                if (IsBlank(c))
                    m_pending = c;
                else
                    Literal(c);
            } else {
                if (m_column > 72)
                    SoftBreak();
                Encoded(c);
            }
        }
    }

    // A blank or CR left at the end is encoded, and a soft break follows it.
    QByteArray Close()
    {
        if (m_pending != kNone) {
            Hex(m_pending);
            m_out += "=\r\n";
        }
        return std::move(m_out);
    }

private:
    static constexpr int kNone = -1;

    void Literal(int c)
    {
        m_out += char(c);
        ++m_column;
    }
    void Hex(int c)
    {
        m_out += '=';
        m_out += kHex[(c >> 4) & 0xF];
        m_out += kHex[c & 0xF];
    }
    void Encoded(int c)
    {
        Hex(c);
        m_column += 3;
    }
    void SoftBreak()
    {
        m_out += "=\r\n";
        m_column = 0;
    }
    void FlushPending()
    {
        if (m_pending == kNone)
            return;
        if (IsSafe(m_pending))
            Literal(m_pending);
        else
            Encoded(m_pending);
        m_pending = kNone;
    }
    void FlushPendingEncoded()
    {
        if (m_pending != kNone)
            Encoded(m_pending);
        m_pending = kNone;
    }

    QByteArray m_out;
    int m_column = 0;
    int m_pending = kNone;
};

} // namespace

QByteArray EncodeQuotedPrintable(QByteArrayView data)
{
    TEncoder encoder(data.size());
    for (const char c : data)
        encoder.Put(static_cast<uchar>(c));
    return encoder.Close();
}

} // namespace qn
