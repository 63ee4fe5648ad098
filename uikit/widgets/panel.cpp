/*
 * Sets the panel's frame to a raised styled panel at construction.
 */
#include "uikit/widgets/panel.h"

namespace qn {

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
}

} // namespace qn
