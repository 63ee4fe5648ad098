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
    // The image goes straight into the frame: a large stream is copied once.
    const qsizetype imageSize = m_data.ImageSize();
    TByteWriter out;
    out.reserve(kMagic.size() + 4 + 2 * m_id.size() + 4 + imageSize);
    out.raw(kMagic);
    out.text(m_id);
    out.u32(static_cast<quint32>(imageSize));
    m_data.SaveTo(out);
    return out.take();
}

bool IMessageData::FromBytes(const QByteArray& bytes, QString* errorText)
{
    TByteReader in(bytes);
    QString id;
    QByteArray image;
    if (!in.expect(kMagic) || !in.text(&id) || !in.bytes(&image) || in.remaining() != 0) {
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
