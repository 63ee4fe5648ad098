/*
 * Only the constructor; colour and font access stay inline in the header.
 */
#include "uikit/widgets/flatbutton.h"

namespace qn {

TFlatButton::TFlatButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
}

} // namespace qn
