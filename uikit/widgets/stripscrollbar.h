#pragma once

#include <QScrollBar>
#include <QStyle>

namespace qn {

// A scroll bar whose groove the style paints strip by strip, a few pixel lines at a time.
// Qt's raster engine hands a fill of more than about a hundred lines (the groove's gradient,
// its border) to worker threads, and for a narrow bar waking them costs far more than the
// fill; strips are filled at once. It looks exactly like QScrollBar: the hovered and pressed
// parts are followed here as QScrollBar follows them for its own paint.
class TStripScrollBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int kStripLines = 64;

    explicit TStripScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QStyle::SubControl PartAt(const QPoint& point) const;

    QStyle::SubControl m_hovered = QStyle::SC_None;
    QStyle::SubControl m_pressed = QStyle::SC_None;
    bool m_pointerOutsidePressed = false;
};

} // namespace qn
