#pragma once

#include "uikit/minihtml/minihtmlrenderer.h"

#include <QWidget>

namespace qn {

// A hint window whose text is mini-HTML drawn by the suite's renderer (Qt's rich-text tool
// tip would load pictures by itself).
class THtmlHintPopup : public QWidget {
public:
    explicit THtmlHintPopup(QWidget* parent = nullptr);

    // The text drawn with the pictures, colours and wrapping of the options (a list's hint
    // draws its line as the list does).
    void ShowText(const QString& html, const QPoint& globalTopLeft, const THtmlDrawOptions& options);
    void ShowText(const QString& html, const QPoint& globalTopLeft, const TImageList* images);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    THtmlDrawOptions m_options;
};

} // namespace qn
