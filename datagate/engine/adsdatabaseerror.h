#pragma once

#include <QString>

#include <stdexcept>

namespace qn {

// Failure of the local database engine. The text reaches replies only after cleaning.
class EADSDatabaseError : public std::runtime_error {
public:
    explicit EADSDatabaseError(const QString& message, int code = 0);

    QString Message() const { return m_message; }
    int Code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

} // namespace qn
