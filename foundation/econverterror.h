#pragma once

#include <QString>

#include <stdexcept>

namespace qn {

// Raised by the StrTo... routines and the date encoders when a text or value does not
// convert, as the class library does; message() holds the German-free library text.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qn
