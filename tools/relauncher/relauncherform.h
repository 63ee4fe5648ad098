#pragma once

#include "tools/relauncher/relaunchaction.h"
#include "tools/relauncher/relaunchsequence.h"

#include <QWidget>

namespace qn {

class TFlatButton;
class THtmlLabel;

// The "TAPI" window: a short help text and the buttons "TAPI Stop" and "TAPI Start". Started
// with "STOP" or "START" it does that one step with its buttons off and closes; failures then
// go to standard error and make the exit code 1, while in the window they are shown in a box.
// The tag records a stop made with the button: closing the window after it starts the suite
// again. A close while a step runs waits for the step.
class TForm1 : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TForm1")
public:
    static const QString kHelpText;

    explicit TForm1(TRelaunchAction action, TRelaunchOptions options = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    int Tag() const { return m_tag; }
    // 1 when the step of the command line failed, else 0.
    int ExitCode() const { return m_exitCode; }
    TFlatButton& StopButton() const { return *m_stopButton; }
    TFlatButton& StartButton() const { return *m_startButton; }
    THtmlLabel& Label() const { return *m_label; }
    bool StepRunning() const { return m_sequence.Busy(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class TStep { Stop, Start };
    void RunStep(TStep step);
    void StepFinished(const QString& error);
    void SetButtonsEnabled(bool enabled);
    void CenterOnScreen();

    TRelaunchAction m_action;
    bool m_actionStarted = false;
    TRelaunchSequence m_sequence;
    TStep m_step = TStep::Stop;
    int m_tag = 0;
    int m_exitCode = 0;
    bool m_closeWhenDone = false;
    THtmlLabel* m_label = nullptr;
    TFlatButton* m_stopButton = nullptr;
    TFlatButton* m_startButton = nullptr;
};

} // namespace qn
