#pragma once

#include "uikit/look/lookfont.h"

#include <QObject>
#include <QPalette>

class QWidget;

namespace qn {

// "Color" and "Font" of a widget that publishes neither itself (labels, buttons, lists,
// fields and the forms and panels built from plain Qt widgets). The look rules reach such a
// widget through this stand-in, which writes straight through to the widget's palette and
// font: a form's or panel's background, a button's face, a list's or field's base.
class TWidgetLook : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(QObject* Font READ LookFont)

public:
    explicit TWidgetLook(QWidget* widget);

    uint Color() const { return LookColor(m_widget, m_backgroundRole); }
    void SetColor(uint color) { SetLookColor(m_widget, m_backgroundRole, color); }
    QObject* LookFont() { return &m_font; }

    // The palette roles of the widget's background and text.
    static QPalette::ColorRole BackgroundRole(const QWidget* widget);
    static QPalette::ColorRole TextRole(const QWidget* widget);

private:
    QWidget* m_widget;
    QPalette::ColorRole m_backgroundRole;
    TLookFont m_font;
};

} // namespace qn
