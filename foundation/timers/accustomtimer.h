#pragma once

#include <QObject>

#include <atomic>

namespace qn {

class TacTimerManager;

// Base of the timers that the timer manager drives. The object stands in for the timer's
// hidden window: it lives on the owner's thread, and the manager thread posts it message
// 14933, which runs DoAlert there.
class TacCustomTimer : public QObject {
    Q_OBJECT
public:
    // A null manager means the process-wide one.
    explicit TacCustomTimer(TacTimerManager* manager = nullptr, QObject* parent = nullptr);

    bool Active() const { return m_active.load(); }
    void SetActive(bool active) { m_active.store(active); }

    int AlertCount() const { return m_alertCount; }
    virtual void Reset();

    // Called by the manager thread: posts message 14933 to this object.
    void PostAlert();

protected:
    bool event(QEvent* event) override;
    virtual void DoAlert();

    TacTimerManager& Manager() const { return *m_manager; }

private:
    TacTimerManager* m_manager;
    std::atomic<bool> m_active {true};
    int m_alertCount = 0;
};

} // namespace qn
