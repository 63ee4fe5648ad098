/*
 * Keeps the error text for std::runtime_error and for Message, with its code.
 */
#include "datagate/engine/adsdatabaseerror.h"

namespace qn {

EADSDatabaseError::EADSDatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{
}

} // namespace qn
