/*
 * Turns one service item between its five byte parts and the value list, message and structure
 * they hold. PackParts encodes the values, the message with the caller's identity and the
 * structure into parts 1 to 3; UnpackParts decodes them, after checking the line counts so that
 * oversized text is refused before any split. EntryCount measures what the unpacked item holds,
 * which the container uses to cap what a whole load unpacks. Parts 0 and 4 are plain bytes that
 * neither step touches.
 */
#include "wire/servicestream.h"

#include "foundation/text/win1252.h"
#include "wire/ebadstream.h"
#include "wire/littleendian.h"

namespace qn {

namespace {

// Lines as a text split would count them (CR LF, lone CR or lone LF end one), checked
// before the split allocates one entry per line.
void CheckLineCount(const QByteArray& text)
{
    // Example: "a\r\nb\rc\n" counts 3 (the CR LF counts once, then the lone CR, then the final
    // LF), and "abc" with no line end counts 0.
    qint64 lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    if (lines > kMaxItemLines)
        throw EBadStream::TooMany(lines);
}

qint64 ValueCount(const TVariant& value)
{
    // The value counts itself plus every element, recursively; an array holding two scalars counts
    // 3.
    qint64 count = 1;
    for (const TVariant& element : value.Elements())
        count += ValueCount(element);
    return count;
}

} // namespace

TServiceStream::TServiceStream()
    : m_message(NewInternalMessage())
{
}

void TServiceStream::SetServiceName(const QString& name)
{
    m_parts[ServiceNamePart] = Win1252::encode(name);
}

QString TServiceStream::ServiceName() const
{
    return Win1252::decode(m_parts[ServiceNamePart]);
}

bool TServiceStream::WritePart(int index, QByteArray& target) const
{
    const QByteArray& part = GetPart(index);
    target += part;
    return !part.isEmpty();
}

void TServiceStream::PackParts(const TIdentity& identity)
{
    m_parts[ValuesPart] = Win1252::encode(m_values.Text());
    m_message.Identity = identity;
    // The part is cleared first so that the message is written into an empty part.
    m_parts[MessagePart].clear();
    WriteInternalMessage(m_message, m_parts[MessagePart]);
    m_parts[StructurePart] = m_structure.ToText();
}

void TServiceStream::UnpackParts()
{
    // Both text parts are checked before they are decoded or split, so an oversized part throws
    // before any per-line allocation.
    CheckLineCount(m_parts[ValuesPart]);
    CheckLineCount(m_parts[StructurePart]);
    m_values.SetText(Win1252::decode(m_parts[ValuesPart]));
    // An empty part 2 gives the default message instead of a read attempt.
    m_message = m_parts[MessagePart].isEmpty() ? NewInternalMessage() : ReadInternalMessage(m_parts[MessagePart]);
    m_structure = TStructList::FromText(m_parts[StructurePart]);
}

qint64 TServiceStream::EntryCount() const
{
    // Value lines and structure rows count one each, and each message value counts through
    // ValueCount, so nested arrays count every element.
    qint64 count = m_values.Count() + m_structure.size();
    for (const TVariant& value : m_message.Values)
        count += ValueCount(value);
    return count;
}

void TServiceStream::Clear()
{
    for (QByteArray& part : m_parts)
        part.clear();
    m_values.Clear();
    m_structure = TStructList();
    m_message = NewInternalMessage();
    m_rawBlock.clear();
}

void TServiceStream::WritePartsToStream(QByteArray& target) const
{
    for (const QByteArray& part : m_parts) {
        // Each part is written as a 32-bit little-endian size followed by its bytes, in part order
        // 0 to 4.
        AppendInt32LE(target, static_cast<qint32>(part.size()));
        target += part;
    }
}

} // namespace qn
