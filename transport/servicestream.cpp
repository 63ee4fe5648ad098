/*
 * Holds one service stream as a fixed set of byte parts next to their decoded forms: values text,
 * an internal message and a structure list. PackParts turns the decoded forms into parts before
 * writing, UnpackParts does the reverse after reading, and WritePartsToStream emits every part
 * with its size. The service name lives only in its part, encoded as Windows-1252.
 */
#include "transport/servicestream.h"

#include "foundation/win1252.h"
#include "transport/littleendian.h"

namespace qn {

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
    // Reports whether the part had bytes; target grows by the part's size either way.
    return !part.isEmpty();
}

void TServiceStream::PackParts(const TIdentity& identity)
{
    m_parts[ValuesPart] = Win1252::encode(m_values.Text());
    m_message.Identity = identity;
    m_parts[MessagePart].clear();
    WriteInternalMessage(m_message, m_parts[MessagePart]);
    m_parts[StructurePart] = m_structure.ToText();
}

void TServiceStream::UnpackParts()
{
    m_values.SetText(Win1252::decode(m_parts[ValuesPart]));
    // An empty message part gives a fresh message instead of being parsed.
    m_message = m_parts[MessagePart].isEmpty() ? NewInternalMessage() : ReadInternalMessage(m_parts[MessagePart]);
    m_structure = TStructList::FromText(m_parts[StructurePart]);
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
        // Each part, empty ones too, goes out as a 32-bit little-endian size followed by its
        // bytes, the layout LoadItems reads back.
        AppendInt32LE(target, static_cast<qint32>(part.size()));
        target += part;
    }
}

} // namespace qn
