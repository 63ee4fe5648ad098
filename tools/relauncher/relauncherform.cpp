/*
 * Builds the help window and drives one TRelaunchSequence from its buttons, from the command-line
 * action and from closing. The buttons and the show event go through RunStep, which ignores
 * requests while the sequence is busy and disables both buttons. The sequence's Finished signal
 * returns to StepFinished, which reports errors and closes the window when m_closeWhenDone is set.
 * m_tag links the stop button to closeEvent, which turns a close after such a stop into a start.
 */
#include "tools/relauncher/relauncherform.h"

#include "foundation/text/minihtmlescape.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/screens/formplacement.h"
#include "uikit/widgets/flatbutton.h"
#include "uikit/widgets/htmllabel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace qn {

const QString TForm1::kHelpText = QStringLiteral(
    "<B>Wozu braucht man das?</B><br>Wenn Sie in Tarvik-QN eine Datenbankreparatur vornehmen, oder eine "
    "Datenbank manuell kopieren, erhalten Sie unter Umständen eine Fehlermeldung. <B>Stoppen Sie in diesem "
    "Fall TAPI</B>, führen Sie Ihre Aktion aus, und <B>starten TAPI wieder</B>.");

TForm1::TForm1(TRelaunchAction action, TRelaunchOptions options, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_action(action)
    , m_sequence(std::move(options))
{
    setWindowTitle(QStringLiteral("TAPI"));
    // The test relies on this: placement and dialog parents go by the main form.
    SetMainForm(this);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(9);
    setFont(formFont);

    m_label = new THtmlLabel(this);
    m_label->setObjectName(QStringLiteral("HTMLabel1"));
    // With a fixed width and auto-sizing, the label grows in height until all of its text fits.
    m_label->setFixedWidth(360);
    m_label->SetAutoSizing(true);
    m_label->SetHTMLText(kHelpText);

    m_stopButton = new TFlatButton(QStringLiteral("TAPI Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("FlatButton1"));
    m_startButton = new TFlatButton(QStringLiteral("TAPI Start"), this);
    m_startButton->setObjectName(QStringLiteral("FlatButton2"));
    for (TFlatButton* button : {m_stopButton, m_startButton})
        button->setMinimumSize(110, 28);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_startButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(m_label);
    layout->addLayout(buttons);
    // The window takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        // Only the button sets the tag. A command-line Stop goes straight to RunStep with the tag
        // still 0, so closing after it starts nothing.
        m_tag = 1;
        RunStep(TStep::Stop);
    });
    connect(m_startButton, &QPushButton::clicked, this, [this] { RunStep(TStep::Start); });
    connect(&m_sequence, &TRelaunchSequence::Finished, this, &TForm1::StepFinished);

    CallFormSetupHook(this, 1);
    CenterOnScreen();
}

TForm1::~TForm1() = default;

void TForm1::CenterOnScreen()
{
    // In the work area of the monitor the placement rules choose.
    adjustSize();
    SetScreenCentred(this, true);
    KeepFormOnMonitor(this, true);
}

void TForm1::SetButtonsEnabled(bool enabled)
{
    m_stopButton->setEnabled(enabled);
    m_startButton->setEnabled(enabled);
}

// m_actionStarted keeps a repeated show from running the action again. m_closeWhenDone is set
// before the step so the window closes whatever the outcome.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_action == TRelaunchAction::Wait || m_actionStarted)
        return;
    m_actionStarted = true;
    m_closeWhenDone = true;
    SetButtonsEnabled(false);
    // After the window has shown itself.
    QTimer::singleShot(0, this, [this] { RunStep(m_action == TRelaunchAction::Stop ? TStep::Stop : TStep::Start); });
}

// A request while a step runs is dropped, for example a Start click during a stop. m_step records
// which step StepFinished is answering.
void TForm1::RunStep(TStep step)
{
    if (m_sequence.Busy())
        return;
    m_step = step;
    SetButtonsEnabled(false);
    if (step == TStep::Stop)
        m_sequence.Stop();
    else
        m_sequence.Start();
}

// The tag is cleared after any start, even a failed one, so a failed start is not retried on
// close. In command-line use the buttons stay off. In the window, the box calls then once it is
// answered, so a pending close waits for the box.
void TForm1::StepFinished(const QString& error)
{
    if (m_step == TStep::Start)
        m_tag = 0;
    const bool commandLine = m_action != TRelaunchAction::Wait;
    if (!commandLine)
        SetButtonsEnabled(true);
    auto then = [this] {
        if (m_closeWhenDone)
            close();
    };
    if (error.isEmpty()) {
        then();
    } else if (commandLine) {
        m_exitCode = 1;
        std::fputs(QStringLiteral("relauncher: %1\n").arg(error).toLocal8Bit().constData(), stderr);
        then();
    } else {
        OpenMessageBox(EscapeMiniHtml(error), {}, windowTitle(), then, this);
    }
}

// Example: the user clicks Stop, then closes. The first close comes during the stop and is ignored
// with m_closeWhenDone set. When the stop ends, StepFinished closes again; the tag is 1, so that
// close is ignored and a start runs. After the start the tag is 0 and the third close is accepted.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_sequence.Busy()) {
        // Closing now would start the programs a second time: close once the step is done.
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    if (m_tag == 1) {
        m_closeWhenDone = true;
        event->ignore();
        RunStep(TStep::Start);
        return;
    }
    event->accept();
}

} // namespace qn
