#include "tools/linesetup/namedbutton.h"

#include <QPushButton>

namespace qn {

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace qn
