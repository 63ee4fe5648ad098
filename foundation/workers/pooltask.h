#pragma once

#include <QThreadPool>

#include <future>
#include <memory>
#include <type_traits>

namespace qn {

// Runs work on a thread of the pool and gives its outcome (value or exception) as a future.
// The work must hold everything it uses: a future dropped unread does not wait for it.
template <typename TWork>
std::future<std::invoke_result_t<TWork&>> RunOnPool(QThreadPool& pool, TWork work)
{
    using TResult = std::invoke_result_t<TWork&>;
    auto task = std::make_shared<std::packaged_task<TResult()>>(std::move(work));
    std::future<TResult> outcome = task->get_future();
    pool.start([task] { (*task)(); });
    return outcome;
}

} // namespace qn
