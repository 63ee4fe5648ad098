#pragma once

#include "uikit/windows/borderresize.h"

#include <QColor>
#include <QWidget>

namespace qn {

enum class TSizeGripStyle : int { Classic = 0, XP = 1 };

// The grip's 15 x 15 corner of a target rectangle: bottom right, or bottom left for a
// right-to-left target.
QRect SizeGripRect(const QRect& target, bool rightToLeft = false);
// Draws the grip into its rectangle: XP style six dots, classic style three diagonal lines,
// in the button shadow and highlight colours and their middle with the target's colour.
void PaintSizeGrip(QPainter& painter, const QRect& grip, const QColor& targetColor, TSizeGripStyle style);

// The resize corner of a borderless window: drawn over the target's bottom-right corner, it
// resizes the window from there and hides while the window is maximised.
class TSizeGrip : public QWidget {
    Q_OBJECT
public:
    explicit TSizeGrip(QWidget* target, TSizeGripStyle style = TSizeGripStyle::XP);

    void SetStyle(TSizeGripStyle style);
    TSizeGripStyle Style() const { return m_style; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Follow();

    QWidget* m_target;
    TSizeGripStyle m_style;
    TWindowResize m_resize;
};

} // namespace qn
