#pragma once

#include "uikit/dialogs/htmlmessagebox.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace qn {

// The boxes as a program shows them. The blocking forms run the box's own modal loop and
// suit callers that have nothing else running; the Open forms return at once, and the box,
// window-modal to its parent, calls back when it closes and then deletes itself (a close-all
// closing it answers 2). The returned pointer becomes null with the box.
void ShowMessageBox(const QString& text, const QString& helpText = {}, const QString& caption = {});
bool AskQuestionBox(const QString& text, const QString& helpText = {}, const QString& caption = {});
// True when "Übernehmen" (or Enter) closed the box; "result" gets the answer in either case.
bool InputBox(const TInputBoxSpec& request, QString& result);

QPointer<THtmlMessageBox> OpenMessageBox(const QString& text, const QString& helpText, const QString& caption,
    std::function<void()> done = {}, QWidget* parent = nullptr);
QPointer<THtmlMessageBox> OpenQuestionBox(const QString& text, const QString& helpText, const QString& caption,
    std::function<void(bool yes)> done, QWidget* parent = nullptr);
QPointer<THtmlMessageBox> OpenInputBox(const TInputBoxSpec& request,
    std::function<void(bool accepted, const QString& result)> done, QWidget* parent = nullptr);

// Test seam: a hook that sees every box before it shows and may answer it (1 or 2) in the
// user's place, so that no box waits for a user. Empty hook: boxes show.
using TBoxAnswerHook = std::function<std::optional<int>(THtmlMessageBox& box)>;
void SetBoxAnswerHook(TBoxAnswerHook hook);

} // namespace qn
