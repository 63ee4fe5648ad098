/*
 * Each call increments a mutex-guarded counter and returns it as text, starting at "1".
 */
#include "datagate/services/uniqueidservice.h"

namespace qn {

QString TUniqueIDService::NextID()
{
    std::lock_guard guard(m_lock);
    return QString::number(++m_counter);
}

} // namespace qn
