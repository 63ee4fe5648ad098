/*
 * Compares, pixel for pixel, what a plain QScrollBar and a TStripScrollBar paint after the same
 * input, in a set of hover, press, release and hide cases and in both orientations. A probe
 * subclass finds the centre of each part through the style, so both bars are driven at matching
 * points. Each bar is built with the same range, value and size, acted on, then grabbed to an
 * image.
 */
#include "uikit/widgets/stripscrollbar.h"

#include <QHoverEvent>
#include <QImage>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace qn {
namespace {

// Where the parts of a bar lie, asked of the style the way the bar asks it.
template <class Bar>
struct TProbe : Bar {
    using Bar::Bar;
    // initStyleOption is protected in QScrollBar, hence the subclass; this-> reaches it through
    // the dependent base.
    QPoint Middle(QStyle::SubControl part) const
    {
        QStyleOptionSlider option;
        this->initStyleOption(&option);
        return this->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this).center();
    }
};

void Hover(QWidget& bar, QEvent::Type type, const QPoint& at)
{
    // Sent straight to the bar, so its event() sees the hover without a real pointer.
    QHoverEvent event(type, at, at, QPoint(-1, -1));
    QApplication::sendEvent(&bar, &event);
}

template <class Bar>
QImage Painted(Qt::Orientation orientation, const std::function<void(TProbe<Bar>&)>& act)
{
    TProbe<Bar> bar(orientation);
    // Puts the slider a quarter of the way along, with groove on both sides of it.
    bar.setRange(0, 999999);
    bar.setValue(250000);
    // At a device pixel ratio of 1, the 400-pixel vertical groove takes 7 strips of 64 lines and
    // the horizontal one fits in a single strip.
    bar.resize(orientation == Qt::Vertical ? QSize(16, 400) : QSize(400, 16));
    act(bar);
    QImage image = bar.grab().toImage();
    // Both images are given the same ratio before they are compared.
    image.setDevicePixelRatio(1);
    return image;
}

TEST(StripScrollBar, PaintsWhatQScrollBarPaintsInEveryState)
{
    using Act = std::function<void(QScrollBar&, const std::function<QPoint(QStyle::SubControl)>&)>;
    const struct {
        const char* name;
        Act act;
    } cases[] = {
        {"resting", [](QScrollBar&, const auto&) {}},
        {"slider hovered",
         [](QScrollBar& bar, const auto& at) { Hover(bar, QEvent::HoverEnter, at(QStyle::SC_ScrollBarSlider)); }},
        {"hover left again",
         [](QScrollBar& bar, const auto& at) {
             Hover(bar, QEvent::HoverEnter, at(QStyle::SC_ScrollBarSlider));
             // The leave clears the hovered part, so the bar must paint as the plain one does
             // after the same pair.
             Hover(bar, QEvent::HoverLeave, QPoint(-1, -1));
         }},
        {"arrow held",
         [](QScrollBar& bar, const auto& at) { QTest::mousePress(&bar, Qt::LeftButton, {}, at(QStyle::SC_ScrollBarAddLine)); }},
        {"arrow held, pointer moved off",
         [](QScrollBar& bar, const auto& at) {
             const QPoint arrow = at(QStyle::SC_ScrollBarAddLine);
             QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
             // A move to the slider with the left button still held: the held arrow is then
             // outside the pointer, and both bars must show it the same way.
             QMouseEvent move(QEvent::MouseMove, at(QStyle::SC_ScrollBarSlider), bar.mapToGlobal(at(QStyle::SC_ScrollBarSlider)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&bar, &move);
         }},
        {"arrow released",
         [](QScrollBar& bar, const auto& at) {
             QTest::mousePress(&bar, Qt::LeftButton, {}, at(QStyle::SC_ScrollBarAddLine));
             // After the release no part is pressed.
             QTest::mouseRelease(&bar, Qt::LeftButton, {}, at(QStyle::SC_ScrollBarAddLine));
         }},
        {"slider held", [](QScrollBar& bar, const auto& at) { QTest::mousePress(&bar, Qt::LeftButton, {}, at(QStyle::SC_ScrollBarSlider)); }},
        {"slider held, then hidden and shown",
         [](QScrollBar& bar, const auto& at) {
             QTest::mousePress(&bar, Qt::LeftButton, {}, at(QStyle::SC_ScrollBarSlider));
             // Hiding while the slider is held drops the pressed part, which the strip bar does in
             // hideEvent.
             bar.show();
             bar.hide();
         }},
        {"right button on the arrow", [](QScrollBar& bar, const auto& at) { QTest::mousePress(&bar, Qt::RightButton, {}, at(QStyle::SC_ScrollBarAddLine)); }},
    };
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        for (const auto& c : cases) {
            // Each bar is driven at its own part centres, found from its own style option.
            const auto run = [&c](auto& bar) { c.act(bar, [&bar](QStyle::SubControl part) { return bar.Middle(part); }); };
            const QImage plain = Painted<QScrollBar>(orientation, run);
            const QImage strips = Painted<TStripScrollBar>(orientation, run);
            // QImage equality compares every pixel; the message names the case and the
            // orientation.
            EXPECT_EQ(plain, strips) << c.name << (orientation == Qt::Vertical ? " (vertical)" : " (horizontal)");
        }
    }
}

} // namespace
} // namespace qn
