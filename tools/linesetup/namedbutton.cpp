/*
 * Creates a push button owned by the parent, names it and applies a look class only when one is
 * passed.
 */
#include "tools/linesetup/namedbutton.h"

#include "uikit/look/lookclass.h"

#include <QPushButton>

namespace qn {

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text, const char* lookClass)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    if (lookClass)
        SetLookClass(button, lookClass);
    return button;
}

} // namespace qn
