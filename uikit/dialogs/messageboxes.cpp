/*
 * Shows the HTML message box as a message, a question or an input box, either blocking through
 * exec or opened without a loop of its own, with a callback. One answer hook, set through
 * SetBoxAnswerHook, is asked first on both paths. When the hook gives a value, the box ends with
 * that code and is never shown. Blocking calls build the box on the stack. The Open calls allocate
 * it with delete-on-close and return a QPointer, so a caller can tell whether the box still
 * exists.
 */
#include "uikit/dialogs/messageboxes.h"

namespace qn {

namespace {

TBoxAnswerHook& AnswerHook()
{
    // A function-local static, built on first use and shared by RunBox, OpenBox and
    // SetBoxAnswerHook.
    static TBoxAnswerHook hook;
    return hook;
}

// Runs the box modally, or lets the hook answer it.
int RunBox(THtmlMessageBox& box)
{
    if (const TBoxAnswerHook& hook = AnswerHook()) {
        // An empty optional means the hook declines, and the box runs as usual.
        if (const std::optional<int> answer = hook(box)) {
            // Setting the result lets callers read result() as they would after exec.
            box.setResult(*answer);
            return *answer;
        }
    }
    return box.exec();
}

// Opens the box without a loop of its own; "finish" runs once when it closes.
QPointer<THtmlMessageBox> OpenBox(THtmlMessageBox* box, std::function<void(THtmlMessageBox&)> finish)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    // This is connected before the hook may call done, so finish also runs when the hook answers.
    QObject::connect(box, &QDialog::finished, box, [box, finish = std::move(finish)] { finish(*box); });
    QPointer<THtmlMessageBox> guard(box);
    if (const TBoxAnswerHook& hook = AnswerHook()) {
        if (const std::optional<int> answer = hook(*box)) {
            box->done(*answer);
            return guard;
        }
    }
    box->open();
    return guard;
}

} // namespace

void SetBoxAnswerHook(TBoxAnswerHook hook)
{
    AnswerHook() = std::move(hook);
}

void ShowMessageBox(const QString& text, const QString& helpText, const QString& caption)
{
    THtmlMessageBox box;
    box.SetupMessage(text, helpText, caption);
    RunBox(box);
}

bool AskQuestionBox(const QString& text, const QString& helpText, const QString& caption)
{
    THtmlMessageBox box;
    box.SetupQuestion(text, helpText, caption);
    // Only kBoxYes counts. Nein, closing the box, or any other hook code gives false.
    return RunBox(box) == kBoxYes;
}

bool InputBox(const TInputBoxSpec& request, QString& result)
{
    THtmlMessageBox box;
    box.SetupInput(request);
    const bool accepted = RunBox(box) == kBoxYes;
    // The input is written back even when the box was not accepted.
    result = box.InputResult();
    return accepted;
}

QPointer<THtmlMessageBox> OpenMessageBox(const QString& text, const QString& helpText, const QString& caption,
    std::function<void()> done, QWidget* parent)
{
    auto* box = new THtmlMessageBox(TBoxScreen::Current(), parent);
    box->SetupMessage(text, helpText, caption);
    return OpenBox(box, [done = std::move(done)](THtmlMessageBox&) {
        if (done)
            done();
    });
}

QPointer<THtmlMessageBox> OpenQuestionBox(const QString& text, const QString& helpText, const QString& caption,
    std::function<void(bool yes)> done, QWidget* parent)
{
    auto* box = new THtmlMessageBox(TBoxScreen::Current(), parent);
    box->SetupQuestion(text, helpText, caption);
    return OpenBox(box, [done = std::move(done)](THtmlMessageBox& closed) {
        if (done)
            done(closed.result() == kBoxYes);
    });
}

QPointer<THtmlMessageBox> OpenInputBox(const TInputBoxSpec& request,
    std::function<void(bool accepted, const QString& result)> done, QWidget* parent)
{
    auto* box = new THtmlMessageBox(TBoxScreen::Current(), parent);
    box->SetupInput(request);
    return OpenBox(box, [done = std::move(done)](THtmlMessageBox& closed) {
        if (done)
            done(closed.result() == kBoxYes, closed.InputResult());
    });
}

} // namespace qn
