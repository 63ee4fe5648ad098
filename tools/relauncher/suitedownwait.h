#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace qn {

// What tells that programs of the suite still run, and what ends the helpers they leave.
struct TSuiteProbes {
    std::function<bool()> markerRemains; // a program with the suite marker runs
    std::function<bool()> linehubRuns;   // linehub's single-instance lock is held
    std::function<bool()> helpersRemain; // a datagate or the pipe host runs
    std::function<void()> endHelpers;    // asks them to end (ends them when they do not take it)
};

// The probes on the program registry and linehub's lock. A program found in the registry
// counts until its process has ended.
TSuiteProbes SystemSuiteProbes();

struct TSuiteDownWaitOptions {
    int pollMs = 100;
    // linehub's close-all gives up after 20 s; then its own end follows.
    int limitMs = 25000;
    // A helper still there this long after it was asked to end is asked again.
    int helperRetryMs = 2000;
};

// Waits, without blocking the thread, until no program of the suite is left: no suite marker,
// linehub's lock free (a new linehub would otherwise meet the old one's lock and end
// silently) and no datagate or pipe host. Those helpers normally end with the programs they
// serve; once the programs are gone, the ones left behind (their program was killed) are
// ended, since a datagate holds the office database open. Finished(true) once nothing
// runs, Finished(false) after the limit.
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
    // Ends the helpers left behind once the programs are gone.
    bool SuiteDown();

    TSuiteProbes m_probes;
    TSuiteDownWaitOptions m_options;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    QElapsedTimer m_helpersAsked;
};

} // namespace qn
