#pragma once

#include <QString>

#include <stdexcept>

namespace qn {

// The class library's exception family as the foundation raises it; message() holds the
// text as the library words it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A file or folder operation failed; errorCode() is the system's error number.
class EInOutError : public Exception {
public:
    EInOutError(const QString& message, int errorCode) : Exception(message), m_errorCode(errorCode) {}
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// A file could not be opened or created.
class EFCreateError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

} // namespace qn
