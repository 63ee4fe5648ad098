#include "ipc/messagedata.h"

#include "wire/bytereader.h"

namespace qn {

namespace {
const QByteArray kMagic = QByteArrayLiteral("QNM1");
}

qint32 IMessageData::IDNumber() const
{
    bool ok = false;
    const qint32 number = m_id.trimmed().toInt(&ok);
    return ok ? number : 0;
}

// "QNM1", the id as text, then the value store's image as a byte block.
QByteArray IMessageData::ToBytes() const
{
    TByteWriter out;
    out.raw(kMagic);
    out.text(m_id);
    out.bytes(m_data.SaveToBytes());
    return out.result();
}

bool IMessageData::FromBytes(const QByteArray& bytes, QString* errorText)
{
    TByteReader in(bytes);
    QString id;
    QByteArray image;
    if (in.raw(kMagic.size()) != kMagic || !in.text(&id) || !in.bytes(&image) || in.remaining() != 0) {
        if (errorText)
            *errorText = QStringLiteral("bad message form");
        return false;
    }
    TStreamStorage data;
    if (!data.LoadFromBytes(image, errorText))
        return false;
    m_id = id;
    m_data = std::move(data);
    return true;
}

} // namespace qn
