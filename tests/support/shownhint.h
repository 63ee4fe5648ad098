#pragma once

#include "uikit/minihtml/htmlhintpopup.h"

#include <QApplication>

namespace qn::test {

// The mini-HTML hint window that shows now; none when no hint shows.
inline THtmlHintPopup* ShownHint()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = dynamic_cast<THtmlHintPopup*>(widget); popup != nullptr && popup->isVisible())
            return popup;
    }
    return nullptr;
}

} // namespace qn::test
