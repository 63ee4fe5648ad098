#pragma once

#include <QLineEdit>

namespace qn {

// The number field: while empty it shows its hint in grey in the form's font, broken into
// lines where one line cannot hold it, so the whole hint shows at any width that fits a word.
class TNumberField : public QLineEdit {
    Q_OBJECT
    // The look rules of plain fields reach it.
    Q_CLASSINFO("LookClass", "TEdit")

public:
    explicit TNumberField(QWidget* parent = nullptr);

    void SetHint(const QString& hint);
    QString Hint() const { return m_hint; }
    void SetHintFont(const QFont& font);
    QFont HintFont() const { return m_hintFont; }
    // Where the hint is drawn: the text area inside the frame.
    QRect HintRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hint;
    QFont m_hintFont;
};

} // namespace qn
