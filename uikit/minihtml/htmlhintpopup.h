#pragma once

#include <QWidget>

namespace qn {

class TImageList;

// A hint window whose text is mini-HTML drawn by the suite's renderer (Qt's rich-text tool
// tip would load pictures by itself).
class THtmlHintPopup : public QWidget {
public:
    explicit THtmlHintPopup(QWidget* parent = nullptr);

    void ShowText(const QString& html, const QPoint& globalTopLeft, const TImageList* images);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    const TImageList* m_images = nullptr;
};

} // namespace qn
