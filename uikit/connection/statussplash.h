#pragma once

#include "uikit/overlay/splashlist.h"

namespace qn {

class THtmlLabel;

// The splash that shows the connection's state: a frameless stay-on-top window in the middle
// of the screen with the lines as rich text. A click or Esc closes it.
class TStatusSplash : public TSplashForm {
public:
    explicit TStatusSplash(QWidget* parent = nullptr);

    void ShowLines(const QStringList& lines) override;
    QString Text() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    THtmlLabel* m_label = nullptr;
};

} // namespace qn
