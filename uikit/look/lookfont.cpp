/*
 * Applies look colours and fonts to Qt widgets. SetLookColor and LookColor translate between
 * stored colours and palette roles. TLookFont wraps a widget's font and one text role as
 * properties that the look rules set by name, and each setter writes straight back to the widget.
 */
#include "uikit/look/lookfont.h"

#include "uikit/look/colorident.h"

#include <QApplication>
#include <QWidget>

namespace qn {

void SetLookColor(QWidget* widget, QPalette::ColorRole role, TColor color)
{
    if (color == clNone)
        return;
    QPalette palette = widget->palette();
    if (color == clDefault) {
        // A window has no parent to inherit from, so it takes the application palette for its
        // class.
        const QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
        const QPalette inherited = parent ? parent->palette() : QApplication::palette(widget);
        // All three groups are restored, so an inactive or disabled widget does not keep the old
        // colour.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, role, inherited.brush(group, role));
    } else {
        palette.setColor(role, ColorToQColor(color));
        // Without autofill, a child widget does not paint its background role, and the new colour
        // would not show.
        if (role == QPalette::Window || role == QPalette::Button)
            widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

TColor LookColor(const QWidget* widget, QPalette::ColorRole role)
{
    return QColorToColor(widget->palette().color(role));
}

TLookFont::TLookFont(QWidget* widget, QPalette::ColorRole textRole, QObject* owner)
    : QObject(owner ? owner : widget)
    , m_widget(widget)
    , m_textRole(textRole)
{
}

QString TLookFont::Name() const
{
    return m_widget->font().family();
}

void TLookFont::SetName(const QString& name)
{
    QFont font = m_widget->font();
    font.setFamily(name);
    m_widget->setFont(font);
}

int TLookFont::Size() const
{
    // Qt returns -1 here when the font size was set in pixels.
    return m_widget->font().pointSize();
}

void TLookFont::SetSize(int points)
{
    // Zero and negative sizes are ignored instead of being passed to setPointSize.
    if (points <= 0)
        return;
    QFont font = m_widget->font();
    font.setPointSize(points);
    m_widget->setFont(font);
}

uint TLookFont::Color() const
{
    return LookColor(m_widget, m_textRole);
}

void TLookFont::SetColor(uint color)
{
    SetLookColor(m_widget, m_textRole, color);
}

} // namespace qn
