/*
 * Line edit that paints a word-wrapped hint over its empty text area, using its own font and the
 * palette's placeholder colour.
 */
#include "phonedesk/numberfield.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace qn {

// The hint font is copied from the widget's font at construction, so later font changes do not
// reach it.
TNumberField::TNumberField(QWidget* parent) : QLineEdit(parent), m_hintFont(font()) {}

void TNumberField::SetHint(const QString& hint)
{
    m_hint = hint;
    update();
}

void TNumberField::SetHintFont(const QFont& font)
{
    m_hintFont = font;
    update();
}

QRect TNumberField::HintRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // Starts from the style's contents rect, removes the text margins, and insets 2 pixels left
    // and right and 1 pixel top and bottom.
    return inside.marginsRemoved(margins).adjusted(2, 1, -2, -1);
}

void TNumberField::paintEvent(QPaintEvent* event)
{
    // The base class paints first so the hint lands on top. The hint is drawn only while the text
    // is empty and a hint is set.
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || m_hint.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(m_hintFont);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(HintRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_hint);
}

} // namespace qn
