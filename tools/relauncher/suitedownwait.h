#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace qn {

// What tells that programs of the suite still run.
struct TSuiteProbes {
    std::function<bool()> markerRemains; // a program with the suite marker is registered
    std::function<bool()> linehubRuns;   // linehub's single-instance lock is held
};

// The probes on the program registry and linehub's lock.
TSuiteProbes SystemSuiteProbes();

struct TSuiteDownWaitOptions {
    int pollMs = 100;
    // linehub's close-all gives up after 20 s; then its own end follows.
    int limitMs = 25000;
};

// Waits, without blocking the thread, until no program of the suite is left: no suite marker
// and linehub's lock free (a new linehub would otherwise meet the old one's lock and end
// silently). Finished(true) once that holds, Finished(false) after the limit.
class TSuiteDownWait : public QObject {
    Q_OBJECT
public:
    explicit TSuiteDownWait(TSuiteProbes probes, TSuiteDownWaitOptions options = {}, QObject* parent = nullptr);

    void Start();
    bool Waiting() const { return m_timer.isActive(); }

Q_SIGNALS:
    void Finished(bool suiteDown);

private:
    void Poll();
    bool SuiteDown() const;

    TSuiteProbes m_probes;
    TSuiteDownWaitOptions m_options;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

} // namespace qn
