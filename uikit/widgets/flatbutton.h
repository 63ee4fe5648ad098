#pragma once

#include "uikit/look/lookfont.h"

#include <QPushButton>

namespace qn {

// A flat push button the look rules can colour: "Color" (face) and "Font".
class TFlatButton : public QPushButton {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TFlatButton")
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(QObject* Font READ LookFont)

public:
    explicit TFlatButton(const QString& text, QWidget* parent = nullptr);

    uint Color() const { return LookColor(this, QPalette::Button); }
    void SetColor(uint color) { SetLookColor(this, QPalette::Button, color); }
    QObject* LookFont() { return &m_font; }

private:
    TLookFont m_font{this, QPalette::ButtonText};
};

} // namespace qn
