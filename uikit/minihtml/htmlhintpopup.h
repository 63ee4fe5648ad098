#pragma once

#include "uikit/minihtml/minihtmlrenderer.h"
#include "uikit/screens/monitorlayout.h"

#include <QWidget>

namespace qn {

// A hint window whose text is mini-HTML drawn by the suite's renderer (Qt's rich-text tool
// tip would load pictures by itself).
class THtmlHintPopup : public QWidget {
public:
    explicit THtmlHintPopup(QWidget* parent = nullptr);

    // The text drawn with the pictures, colours and wrapping of the options (a list's hint
    // draws its line as the list does). A text wider than 600 px (or than the work area) is
    // wrapped; the hint is moved onto the work area of the monitor at its corner.
    void ShowText(const QString& html, const QPoint& globalTopLeft, const THtmlDrawOptions& options);
    void ShowText(const QString& html, const QPoint& globalTopLeft, const THtmlDrawOptions& options,
        const TMonitorLayout& layout);
    void ShowText(const QString& html, const QPoint& globalTopLeft, const TImageList* images);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    THtmlDrawOptions m_options;
    int m_textWidth = 0;  // the width the text is laid out in
    int m_textHeight = 0; // its measured rows
};

} // namespace qn
