/*
 * Chooses the palette roles a TWidgetLook reads and writes for each kind of widget. Push-style
 * buttons (QAbstractButton but not a check or radio box) use Button and ButtonText. Item views,
 * line edits, spin boxes, text edits and combo boxes use Base and Text. Every other widget, a
 * check box included, uses Window and WindowText. The background role is fixed at construction,
 * and the text role is passed to the TLookFont.
 */
#include "uikit/look/widgetlook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace qn {
namespace {

bool HasButtonFace(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QCheckBox*>(widget)
        && !qobject_cast<const QRadioButton*>(widget);
}

bool HasBase(const QWidget* widget)
{
    return qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget);
}

} // namespace

TWidgetLook::TWidgetLook(QWidget* widget)
    : m_widget(widget)
    , m_backgroundRole(BackgroundRole(widget))
    , m_font(widget, TextRole(widget), this)
{
}

QPalette::ColorRole TWidgetLook::BackgroundRole(const QWidget* widget)
{
    if (HasButtonFace(widget))
        return QPalette::Button;
    return HasBase(widget) ? QPalette::Base : QPalette::Window;
}

QPalette::ColorRole TWidgetLook::TextRole(const QWidget* widget)
{
    if (HasButtonFace(widget))
        return QPalette::ButtonText;
    return HasBase(widget) ? QPalette::Text : QPalette::WindowText;
}

} // namespace qn
