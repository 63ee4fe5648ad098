#pragma once

#include <QPointer>
#include <QWidget>

namespace qn {

// Covers a control with a greyed or white-tinted picture of a window while work goes on
// behind it. The picture is taken once, at creation, with grab(); the cover follows the
// control's size. It goes with the control, or when it is deleted.
class TBlendWait : public QWidget {
public:
    // A source that is gone gives an empty picture; the control is covered all the same.
    TBlendWait(QWidget* owner, QWidget* source, bool greyscale, int amount);

    const QImage& Picture() const { return m_picture; }
    // Where the picture's top-left corner lies in the cover (0, 0 unless set): a cover over a
    // window's frame draws the window's inside inside the frame.
    void SetPictureOffset(const QPoint& offset) { m_offset = offset; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QPoint m_offset;
};

// The window's picture as it is on screen (only its inside with clientOnly); an empty image
// for a missing window.
QImage CaptureWindow(QWidget* window, bool clientOnly = false);

} // namespace qn
