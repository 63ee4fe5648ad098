#pragma once

namespace qn {

class TWorkerThread;

// One job for the worker pool. The pool owns it from AddJob on and frees it after it ran,
// or unrun when the pool ends first.
class TWorkerThreadJob {
public:
    virtual ~TWorkerThreadJob() = default;
    // Runs on a worker thread. Long jobs should look at worker.Terminated() now and then.
    virtual void Execute(TWorkerThread& worker) = 0;
};

} // namespace qn
