/*
 * Paints the style's button, then, while focused, a dotted frame in the button-text colour.
 */
#include "uikit/widgets/focusframebutton.h"

#include <QPen>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace qn {

TFocusFrameButton::TFocusFrameButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
}

void TFocusFrameButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Adding the keyboard-change flag makes the style draw its focus frame however the focus came.
    if (hasFocus())
        option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    painter.drawControl(QStyle::CE_PushButton, option);
    if (!hasFocus())
        return;
    // A dotted frame inside the edge, as flat buttons show their focus.
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen this leaves three pixels of edge on each side.
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
}

} // namespace qn
