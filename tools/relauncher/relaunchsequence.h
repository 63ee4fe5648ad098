#pragma once

#include "platform/processes/suitecloser.h"
#include "tools/relauncher/suitedownwait.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace qn {

class TBusyCursorScope;
class TMessageClient;

// Tries, delays and seams of stopping and starting the suite; tests make them small.
struct TRelaunchOptions {
    // Stopping: a few short registration tries at the hub; without a hub the suite's programs
    // are closed through the program registry.
    int registerTries = 3;
    int registerTimeoutMs = 1000;
    int registerRetryMs = 500;
    TSuiteCloserOptions closer;
    TSuiteProbes probes = SystemSuiteProbes();
    TSuiteDownWaitOptions downWait;
    // Starting: linehub, then phonedesk after this delay.
    int clientDelayMs = 5000;
    QString ownFolder; // empty: the running program's folder
    std::function<QString()> installFolder;
    // Starts a program detached by its absolute path: its pid, or 0 with the reason.
    std::function<qint64(const QString& program, QString* error)> startProgram;
};

// Stopping and starting the suite, step by step on timers so the window stays alive. One
// sequence at a time; Finished reports its end with a German error text (empty when done).
class TRelaunchSequence : public QObject {
    Q_OBJECT
public:
    explicit TRelaunchSequence(TRelaunchOptions options = {}, QObject* parent = nullptr);
    ~TRelaunchSequence() override;

    // Command 14 through the hub (registered for just that), or, when no hub answers, a close
    // of every program carrying the suite marker; done once none is left and linehub's lock
    // is free.
    void Stop();
    // linehub, then phonedesk after the delay, both from the install folder.
    void Start();
    bool Busy() const { return m_busy != nullptr; }

Q_SIGNALS:
    void Finished(const QString& error);

private:
    void TryRegister();
    void SendCloseAll();
    // Closes the suite's programs one by one; the linehub whose hub did not answer is ended at once.
    void CloseDirectly();
    void StartClient();
    // Starts one program of the suite; the error text when it failed.
    QString StartSuiteProgram(const QString& fileName);
    void Finish(const QString& error);

    TRelaunchOptions m_options;
    std::unique_ptr<TBusyCursorScope> m_busy;
    std::unique_ptr<TMessageClient> m_client;
    int m_triesLeft = 0;
    TSuiteCloser m_closer;
    TSuiteDownWait m_downWait;
};

} // namespace qn
