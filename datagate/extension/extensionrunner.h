#pragma once

#include "datagate/extension/extensionoutqueue.h"
#include "datagate/extension/extensionpool.h"
#include "datagate/extension/extensionrun.h"
#include "datagate/extension/runstop.h"

namespace qn {

// The extension programs of one data connector: start requests run on up to ten workers at
// once (the rest in order), their state lines wait in the out-queue until the client fetches
// them. Ending the runner ends every run within about a poll's wait.
class TExtensionRunner {
public:
    struct TOptions {
        QString programFolder; // extension programs lie here or in its "Extension" subfolder
        const IClock* clock = nullptr; // null: the system clock
        TExtensionTimings timings;
        int maxRuns = 10;
        std::function<void(const QString& text)> log;
    };

    explicit TExtensionRunner(TOptions options);
    ~TExtensionRunner();
    TExtensionRunner(const TExtensionRunner&) = delete;
    TExtensionRunner& operator=(const TExtensionRunner&) = delete;

    void Start(const TExtensionStart& request);
    // The state lines of a key, oldest first; they are gone from the queue afterwards.
    QStringList Fetch(const QString& uid);
    void Stop();

    int Running() { return m_pool.Running(); }

private:
    TOptions m_options;
    TExtensionOutQueue m_outQueue;
    TRunStop m_stop;
    TExtensionRunContext m_context;
    TExtensionPool m_pool;
};

} // namespace qn
