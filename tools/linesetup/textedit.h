#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace qn {

class THtmlLabel;

// The text editor "Ändern": a memo filling the window and the buttons "&Weiter" and
// "Abbruch"; Esc cancels. The caller fills the lines and takes the text back on OK.
class TTextEdit : public QDialog {
    Q_OBJECT
public:
    explicit TTextEdit(QWidget* parent = nullptr);

    void SetLines(const QStringList& lines);
    QStringList Lines() const;
    // The lines joined by CR LF, with a CR LF after the last; empty without lines.
    QString Text() const;
    QPlainTextEdit* Memo() const { return m_memo; }

protected:
    void showEvent(QShowEvent* event) override;

    // The hint beside the buttons (template editor) or the header above the memo.
    THtmlLabel* m_hint = nullptr;

private:
    QPlainTextEdit* m_memo;
};

// The caller-rule editor: the same memo under a header that explains the rule lines.
class TExtraTextEdit : public TTextEdit {
    Q_OBJECT
public:
    explicit TExtraTextEdit(QWidget* parent = nullptr);
};

} // namespace qn
