#pragma once

#include "ipc/streamstorage.h"

#include <QString>

namespace qn {

// A request or reply on the channel: an id text and a value store. Senders put a decimal
// number in the id; server handlers copy the request's id into the reply.
class IMessageData {
public:
    IMessageData() = default;
    explicit IMessageData(QString id) : m_id(std::move(id)) {}

    const QString& ID() const { return m_id; }
    void SetID(const QString& id) { m_id = id; }
    // The id read as a decimal number; 0 when it is not one.
    qint32 IDNumber() const;

    TStreamStorage& Data() { return m_data; }
    const TStreamStorage& Data() const { return m_data; }

    // Wire form of one frame. A bad form leaves the message as it was and gives the reason.
    QByteArray ToBytes() const;
    bool FromBytes(const QByteArray& bytes, QString* errorText = nullptr);

    bool operator==(const IMessageData& other) const = default;

private:
    QString m_id;
    TStreamStorage m_data;
};

} // namespace qn
