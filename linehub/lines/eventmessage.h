#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace qn {

// A named-value message that linehub sends to its clients: a message id and typed values
// (Integer, Boolean, text, byte block) kept in the order they were added.
class TEventMessage {
public:
    explicit TEventMessage(QString id = {})
        : m_id(std::move(id))
    {
    }

    TEventMessage& Add(const QString& name, int value) { return Put(name, QVariant(value)); }
    TEventMessage& Add(const QString& name, bool value) { return Put(name, QVariant(value)); }
    TEventMessage& Add(const QString& name, const QString& value) { return Put(name, QVariant(value)); }
    TEventMessage& Add(const QString& name, const QByteArray& value) { return Put(name, QVariant(value)); }
    // A C string would silently become a Boolean.
    TEventMessage& Add(const QString& name, const char* value) = delete;

    const QString& Id() const { return m_id; }
    const QList<std::pair<QString, QVariant>>& Values() const { return m_values; }
    bool Contains(const QString& name) const;
    // The value under the name; invalid when absent.
    QVariant Value(const QString& name) const;

private:
    TEventMessage& Put(const QString& name, QVariant value);

    QString m_id;
    QList<std::pair<QString, QVariant>> m_values;
};

} // namespace qn
