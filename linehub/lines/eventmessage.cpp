#include "linehub/lines/eventmessage.h"

namespace qn {

bool TEventMessage::Contains(const QString& name) const
{
    return Value(name).isValid();
}

QVariant TEventMessage::Value(const QString& name) const
{
    for (const auto& [key, value] : m_values) {
        if (key == name)
            return value;
    }
    return {};
}

TEventMessage& TEventMessage::Put(const QString& name, QVariant value)
{
    // A name occurs once; a later value replaces the earlier one in place.
    for (auto& entry : m_values) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return *this;
        }
    }
    m_values.append({name, std::move(value)});
    return *this;
}

} // namespace qn
