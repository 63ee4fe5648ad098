#pragma once

#include "linehub/lines/callmonitor.h"
#include "tools/linesetup/fritzrc.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qn {

class TBlendWait;
class TBusyCursorScope;

// The router dialog: port, host, own numbers and "Aktivieren" of the call monitor that
// linehub can use for incoming calls, with "Standardwerte" and a connection test. It edits
// a copy: the caller takes Record() back after OK.
class TFritzSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFritzSetup(const TFritzRc& record, QWidget* parent = nullptr);
    ~TFritzSetup() override;

    const TFritzRc& Record() const { return m_record; }
    bool Testing() const { return m_testing; }
    // How long "Testen" waits for the router.
    void SetTestTimeout(std::chrono::milliseconds timeout) { m_testTimeout = timeout; }
    // How "Testen" looks the router's name up; the system's resolver when not set.
    void SetHostLookup(TCallMonitor::THostLookup lookup) { m_hostLookup = std::move(lookup); }

    // "Testen": covers the dialog with a greyed picture of itself, tries the connection with
    // linehub's call-monitor client while the window goes on drawing, and says in a box
    // whether the router answered.
    void StartTest();
    void SetDefaults();

    void accept() override;
    void reject() override;

Q_SIGNALS:
    // The test is over; true when the router answered.
    void TestFinished(bool ready);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FinishTest(bool ready);

    TFritzRc m_record;
    bool m_testing = false;
    std::chrono::milliseconds m_testTimeout {5000};
    TCallMonitor::THostLookup m_hostLookup;
    std::unique_ptr<TCallMonitor> m_monitor;
    std::unique_ptr<TBusyCursorScope> m_busy;
    QTimer m_testTimer;
    QWidget* m_main;
    QPointer<TBlendWait> m_cover;
    QLineEdit* m_port;
    QLineEdit* m_host;
    QLineEdit* m_msn;
    QCheckBox* m_enabled;
};

} // namespace qn
