#pragma once

class QWidget;

namespace qn {

// Scales the form and every widget in it by the factor: the form's size, each widget's set
// minimum and maximum size, the geometry of widgets that no layout places, and every font set
// on a widget (the form's own always).
void ScaleFormWidgets(QWidget* form, double factor);

// List controls below the control: a published "ItemHeight" (0: the height of "WQ" in the
// control's font) and "DropDownWidth" (0: the control's width) grow by the factor, a
// "DropDownCount" shrinks by it (floor each time). Combo boxes count their visible items as
// their drop-down count.
void ScaleListControls(QWidget* control, double factor);

// Grids with a published "AdjustGrid" get "<menu font size> <factor>", and every menu
// owned below the control gets the level's menu font size.
void AdjustGridsAndMenus(QWidget* control, int level);

} // namespace qn
