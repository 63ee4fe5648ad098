#pragma once

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qn {

// Where a balloon of the size goes: at the tray icon, on the side of it that faces the
// middle of the work area, within the work area; without a known icon, at the work area's
// bottom right corner.
QRect TrayBalloonPlace(const QSize& balloon, const QRect& icon, const QRect& workArea);

// A small note at the tray icon (an information sign, a bold title, a text). It waits a
// moment for the tray to place the icon, shows at it and closes after its time or on a click.
class TTrayBalloon : public QWidget {
    Q_OBJECT

public:
    // iconGeometry: the icon's place on the screen, empty while unknown. A window of its own
    // that goes with its parent.
    TTrayBalloon(const QString& title, const QString& text, std::function<QRect()> iconGeometry,
                 int showMs = 10000, QWidget* parent = nullptr);

    // Shows once the icon's place is known, or after the wait without it.
    void Start(int waitForIconMs = 2000);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    std::function<QRect()> m_iconGeometry;
    int m_showMs;
    QTimer m_wait;
    int m_waited = 0;
    int m_waitLimit = 0;
};

} // namespace qn
