#pragma once

#include "uikit/look/lookfont.h"

#include <QFrame>

namespace qn {

// A plain panel the look rules can colour: "Color" (background) and "Font" (Name, Size,
// Color of the text).
class TPanel : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TPanel")
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(QObject* Font READ LookFont)

public:
    explicit TPanel(QWidget* parent = nullptr);

    uint Color() const { return LookColor(this, QPalette::Window); }
    void SetColor(uint color) { SetLookColor(this, QPalette::Window, color); }
    QObject* LookFont() { return &m_font; }

private:
    TLookFont m_font{this, QPalette::WindowText};
};

} // namespace qn
