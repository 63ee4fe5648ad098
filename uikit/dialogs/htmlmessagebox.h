#pragma once

#include "uikit/dialogs/boxkeys.h"
#include "uikit/dialogs/boxscreen.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace qn {

class THtmlLabel;

// What an input box asks.
struct TInputBoxSpec {
    QString defaultText;
    QString prompt;   // the box text
    QString helpText; // empty: no "Hilfe"
    bool noCancel = false; // no "Abbrechen"; Esc then accepts
    bool listOnly = false; // with items: only an entry of the list, answered by its index
    QStringList items;
    QString caption; // empty: the program's name
};

// The message, question and input box: a rich text on white, an optional help text that
// unfolds under it, and a strip of buttons. Its parts carry the object names the tests and
// the look use ("FB_OK", "FB_BREAK1", "FB_BREAK2", "FB_IOK", "FB_ICANCEL", "FINPE", ...).
class THtmlMessageBox : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TFVZ_BOX")

public:
    explicit THtmlMessageBox(const TBoxScreen& screen = TBoxScreen::Current(), QWidget* parent = nullptr);

    void SetupMessage(const QString& text, const QString& helpText, const QString& caption);
    void SetupQuestion(const QString& text, const QString& helpText, const QString& caption);
    void SetupInput(const TInputBoxSpec& request);

    TBoxMode Mode() const { return m_mode; }
    // The input box's answer for its result: the trimmed text or the list index as text,
    // and empty or "-1" when it was not accepted.
    QString InputResult() const;
    bool AnchorClicked() const { return m_anchorClicked; }
    THtmlLabel* MessageLabel() const { return m_message; }

    // Shows the help under the text; nothing without a help text.
    void UnfoldHelp();
    // How the box takes the foreground (raise and activate unless set).
    void SetForegroundTaker(std::function<void(QWidget*)> taker) { m_takeForeground = std::move(taker); }

    void reject() override; // every other way of closing answers 2

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMessagePanel();
    void BuildQuestionPanel();
    void BuildInputPanel();
    QPushButton* AddButton(QWidget* panel, const char* name, const QString& text, QRect geometry, int result);
    QPushButton* AddHelpButton(QWidget* panel, const char* name, QRect geometry);
    QWidget* AddButtonPanel(const char* name, int height);
    void AdaptPartsAfterFormSetup();
    void EnlargeForLargeScreen();
    void FitInputStrip();
    void ShowPanel(TBoxMode mode, const QString& text, const QString& helpText, const QString& caption);
    void LayoutBox();
    void Place();
    bool HandleKey(const QWidget* receiver, QKeyEvent* event);
    TBoxControl ControlOf(const QWidget* widget) const;
    void TakeForeground();

    TBoxScreen m_screen;
    int m_width = 0; // as designed, or as the form set-up scaled it
    TBoxMode m_mode = TBoxMode::Message;
    QString m_helpText;
    bool m_anchorClicked = false;
    bool m_foregroundTakenBack = false;
    bool m_listOnlyChoice = false;
    std::function<void(QWidget*)> m_takeForeground;

    THtmlLabel* m_message = nullptr;
    QWidget* m_helpPanel = nullptr;
    THtmlLabel* m_help = nullptr;
    QWidget* m_questionPanel = nullptr;
    QWidget* m_messagePanel = nullptr;
    QWidget* m_inputPanel = nullptr;
    QWidget* m_inputStrip = nullptr;
    QLabel* m_inputCaption = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_helpQuestion = nullptr;
    QPushButton* m_helpMessage = nullptr;
    QPushButton* m_helpInput = nullptr;
};

} // namespace qn
