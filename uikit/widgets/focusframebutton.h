#pragma once

#include <QPushButton>

namespace qn {

// A push button that shows a focus frame (the style's own and a dotted one inside its edge)
// whenever it has the keyboard focus, also when the focus came by the program or by an arrow
// key rather than by Tab (the style shows its frame only then).
class TFocusFrameButton : public QPushButton {
public:
    explicit TFocusFrameButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qn
