#include "transport/servicestream.h"

#include "foundation/win1252.h"
#include "transport/littleendian.h"
#include "transport/textlines.h"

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
    return !part.isEmpty();
}

QString TServiceStream::Value(const QString& name) const
{
    const QString prefix = name + u'=';
    for (const QString& line : m_values) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return {};
}

void TServiceStream::SetValue(const QString& name, const QString& value)
{
    const QString prefix = name + u'=';
    for (QString& line : m_values) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    m_values.append(prefix + value);
}

void TServiceStream::PackParts(const TIdentity& identity)
{
    m_parts[ValuesPart] = LinesToAnsiText(m_values);
    m_message.Identity = identity;
    m_parts[MessagePart].clear();
    WriteInternalMessage(m_message, m_parts[MessagePart]);
    m_parts[StructurePart] = m_structure.ToText();
}

void TServiceStream::UnpackParts()
{
    m_values = AnsiTextToLines(m_parts[ValuesPart]);
    m_message = m_parts[MessagePart].isEmpty() ? NewInternalMessage() : ReadInternalMessage(m_parts[MessagePart]);
    m_structure = TStructList::FromText(m_parts[StructurePart]);
}

void TServiceStream::Clear()
{
    for (QByteArray& part : m_parts)
        part.clear();
    m_values.clear();
    m_structure = TStructList();
    m_message = NewInternalMessage();
    m_rawBlock.clear();
}

void TServiceStream::WritePartsToStream(QByteArray& target) const
{
    for (const QByteArray& part : m_parts) {
        AppendInt32LE(target, static_cast<qint32>(part.size()));
        target += part;
    }
}

} // namespace qn
