/*
 * Scales a form's image list: ScaleImageListForForm takes the form's scale percent and screen
 * resolution, ImageListScalePercent picks the percent, and ScaleImageList rebuilds the list only
 * when the pixel size changes.
 */
#include "uikit/forms/imagelistscale.h"

#include "uikit/forms/formhook.h"
#include "uikit/imagelist.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qn {

void ScaleImageList(TImageList& list, int size)
{
    // A new list of the target size: add() scales each picture into it, so pictures keep their
    // order and indexes.
    TImageList scaled(size, size);
    for (int i = 0; i < list.count(); ++i)
        scaled.add(list.image(i));
    list = std::move(scaled);
}

int ImageListScalePercent(int formPercent, double dotsPerInch)
{
    // Only an unscaled form takes the screen's figure, e.g. 120 dpi gives floor(125.0) = 125 %;
    // 96.4 dpi rounds to 96 and keeps 100.
    if (formPercent == 100 && dotsPerInch > 0 && std::lround(dotsPerInch) != 96)
        return int(std::floor(dotsPerInch / 96.0 * 100.0));
    return formPercent;
}

void ScaleImageListForForm(TImageList& list, const QWidget* form)
{
    if (!form)
        return;
    const QScreen* screen = form->screen();
    // Without a screen the form counts as 96 dpi, so the form's own percent stands.
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const int size = ImageListScalePercent(FormScalePercent(form), dpi) * list.width() / 100;
    if (size > 0 && size != list.width())
        ScaleImageList(list, size);
}

} // namespace qn
