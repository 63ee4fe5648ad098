#pragma once

#include "tools/linesetup/fritzrc.h"

#include <QDialog>
#include <QPointer>

#include <chrono>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qn {

class TBlendWait;

// The router dialog: port, host, own numbers and "Aktivieren" of the call monitor that
// linehub can use for incoming calls, with "Standardwerte" and a connection test. It edits
// a copy: the caller takes Record() back after OK.
class TFritzSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFritzSetup(const TFritzRc& record, QWidget* parent = nullptr);

    const TFritzRc& Record() const { return m_record; }
    bool Testing() const { return m_testing; }
    // How long "Testen" waits for the router.
    void SetTestTimeout(std::chrono::milliseconds timeout) { m_testTimeout = timeout; }

    // "Testen": greys the dialog under a picture of itself, then tries the connection with
    // linehub's call-monitor client and says in a box whether the router answered.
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
    void RunTest();

    TFritzRc m_record;
    bool m_testing = false;
    std::chrono::milliseconds m_testTimeout {5000};
    QWidget* m_main;
    QPointer<TBlendWait> m_cover;
    QLineEdit* m_port;
    QLineEdit* m_host;
    QLineEdit* m_msn;
    QCheckBox* m_enabled;
};

} // namespace qn
