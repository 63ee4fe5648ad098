#pragma once

class QWidget;

namespace qn {

class TImageList;

// Rebuilds the list with square pictures of that size.
void ScaleImageList(TImageList& list, int size);

// The percentage an image list of a form grows by: the form's scale percent, or, when that
// is 100 on a screen not at 96 dots per inch, the screen's resolution against 96 (rounded
// down).
int ImageListScalePercent(int formPercent, double dotsPerInch);
// Rescales the list for the form's scale (nothing without a form).
void ScaleImageListForForm(TImageList& list, const QWidget* form);

} // namespace qn
