/*
 * Scales a form's widget tree and sets level-dependent grid and menu text. ScaleFormWidgets walks
 * the children depth-first: it scales their size limits, their geometry where no layout places
 * them, and the fonts they set themselves. It then scales the form's font, grows fixed sizes to
 * their new text hints, and resizes the form. List controls and grids are found through published
 * properties looked up by name. Menus get the level's font size either through a published "Font"
 * object or through QFont.
 */
#include "uikit/forms/formscaling.h"

#include "foundation/text/formatsettings.h"
#include "uikit/forms/scalelevels.h"
#include "uikit/look/lookclass.h"
#include "uikit/look/propertyrule.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QWidget>

#include <cmath>

namespace qn {
namespace {

int Scaled(int value, double factor)
{
    // Floors the product. The 1e-9 lifts products such as 10 × 1.2 that floating point can put
    // just below the whole number, which would otherwise lose one pixel.
    return int(std::floor(value * factor + 1e-9));
}

void ScaleFont(QWidget* widget, double factor)
{
    QFont font = widget->font();
    // A point-sized font scales its points (10 becomes 12 at 1.2). Otherwise pointSizeF is not
    // positive and the pixel size is scaled and floored.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(Scaled(font.pixelSize(), factor));
    widget->setFont(font);
}

// Limits a form set from its unscaled font (a label's height for its lines) grow with the font.
void ScaleSizeLimits(QWidget* widget, double factor)
{
    // The unset markers (0 for minimum, QWIDGETSIZE_MAX for maximum) are left as they are, so
    // unlimited sizes stay unlimited.
    const auto scaled = [factor](int value, int unset) { return value == unset ? value : Scaled(value, factor); };
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    // Raises the maximum first, so the grown minimum is never set above a maximum that is still
    // unscaled.
    widget->setMaximumSize(scaled(maximum.width(), QWIDGETSIZE_MAX), scaled(maximum.height(), QWIDGETSIZE_MAX));
    widget->setMinimumSize(scaled(minimum.width(), 0), scaled(minimum.height(), 0));
}

// A fixed width or height set for the widget's text in its unscaled font: fonts do not grow
// exactly by the factor, so it grows to the text once the scaled fonts are in place.
void FitFixedSizesToText(QWidget* parent)
{
    // findChildren is recursive and reaches every descendant; windows owned by the form are
    // skipped.
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (child->isWindow())
            continue;
        const QSize hint = child->sizeHint();
        // Equal minimum and maximum mean a fixed width. It only grows to the hint and is never
        // shrunk.
        if (child->minimumWidth() == child->maximumWidth() && hint.width() > child->minimumWidth())
            child->setFixedWidth(hint.width());
        if (child->minimumHeight() == child->maximumHeight() && hint.height() > child->minimumHeight())
            child->setFixedHeight(hint.height());
    }
}

bool HasOwnFontSize(const QWidget* widget)
{
    // Only a font the widget set itself with an explicit size counts. Widgets that inherit their
    // font follow the form's scaled font and would otherwise be scaled twice.
    return widget->testAttribute(Qt::WA_SetFont) && (widget->font().resolveMask() & QFont::SizeResolved);
}

void ScaleChildren(QWidget* parent, double factor)
{
    // Under a layout the layout places the children, so only their limits and fonts are scaled;
    // their own children are still scaled by their own parent's layout state.
    const bool laidOut = parent->layout() != nullptr;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        ScaleSizeLimits(child, factor);
        if (!laidOut) {
            const QRect g = child->geometry();
            child->setGeometry(Scaled(g.x(), factor), Scaled(g.y(), factor), Scaled(g.width(), factor),
                               Scaled(g.height(), factor));
        }
        if (HasOwnFontSize(child))
            ScaleFont(child, factor);
        // Depth-first, so each nested widget is judged by whether its own parent has a layout.
        ScaleChildren(child, factor);
    }
}

void ScaleListControl(QWidget* control, double factor)
{
    const QMetaProperty itemHeight = FindMetaProperty(control, "ItemHeight");
    if (itemHeight.isValid()) {
        int height = itemHeight.read(control).toInt();
        // A height of 0 is taken from the control's font height before scaling.
        if (height == 0)
            height = QFontMetrics(control->font()).height();
        itemHeight.write(control, Scaled(height, factor));
    }
    const QMetaProperty dropDownWidth = FindMetaProperty(control, "DropDownWidth");
    if (dropDownWidth.isValid()) {
        int width = dropDownWidth.read(control).toInt();
        if (width == 0)
            width = control->width();
        dropDownWidth.write(control, Scaled(width, factor));
    }
    const QMetaProperty dropDownCount = FindMetaProperty(control, "DropDownCount");
    // The count shrinks by the factor, since larger items fit fewer rows. A combo box is used only
    // when there is no published count, and at least one item stays visible.
    if (dropDownCount.isValid())
        dropDownCount.write(control, Scaled(dropDownCount.read(control).toInt(), 1.0 / factor));
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setMaxVisibleItems(std::max(1, Scaled(combo->maxVisibleItems(), 1.0 / factor)));
}

void SetMenuFontSize(QWidget* menu, int points)
{
    // A control with a published "Font" object gets its size through that object's "Size" property
    // instead of QFont.
    if (QObject* font = ObjectValuedProperty(menu, "Font")) {
        font->setProperty("Size", points);
        return;
    }
    QFont font = menu->font();
    font.setPointSize(points);
    menu->setFont(font);
}

void AdjustGrids(QWidget* control, const QString& adjustText)
{
    const QString lookClass = LookClassName(control);
    // Only grids of these two look classes get the adjust text, and only when their property is
    // writable.
    if (lookClass == QLatin1String("TI_DBGrid") || lookClass == QLatin1String("TDataGrid")) {
        const QMetaProperty adjust = FindMetaProperty(control, "AdjustGrid");
        if (adjust.isValid() && adjust.isWritable())
            adjust.write(control, adjustText);
    }
    for (QObject* object : control->children()) {
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow())
            AdjustGrids(child, adjustText);
    }
}

} // namespace

void ScaleFormWidgets(QWidget* form, double factor)
{
    // Children come first, then the form's font, then the fixed-size fitting, so the size hints
    // are taken in the scaled fonts.
    ScaleChildren(form, factor);
    ScaleFont(form, factor);
    FitFixedSizesToText(form);
    // The form's own size is scaled last, from its current width and height.
    form->resize(Scaled(form->width(), factor), Scaled(form->height(), factor));
}

void ScaleListControls(QWidget* control, double factor)
{
    for (QObject* object : control->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        ScaleListControl(child, factor);
        ScaleListControls(child, factor);
    }
}

void AdjustGridsAndMenus(QWidget* control, int level)
{
    const TScaleLevel info = ScaleLevelInfo(level);
    // 120 % gives "1.2" (two significant digits, so 100 % gives "1"). The point is then swapped
    // for GermanFormat's decimal separator, making a level-1 text of the menu size 11, a space and
    // 1.2 with that separator.
    QString factor = QString::number(info.percent / 100.0, 'g', 2);
    factor.replace(u'.', GermanFormat().DecimalSeparator);
    AdjustGrids(control, QString::number(info.menuFontSize) + u' ' + factor);
    // findChildren also reaches menus that are popup windows owned by the control, such as a QMenu
    // created with the form as parent.
    for (QMenu* menu : control->findChildren<QMenu*>())
        SetMenuFontSize(menu, info.menuFontSize);
    for (QMenuBar* bar : control->findChildren<QMenuBar*>())
        SetMenuFontSize(bar, info.menuFontSize);
}

} // namespace qn
