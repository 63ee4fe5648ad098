// Owner-drawn popup menus of 12 and 50 items with a vertical banner and a gradient
// background, against a plain QMenu with the same items: a full paint, the repaint after the
// hover moved to another item, and measuring all items afresh.
#include "bench/offscreenmain.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/popupmenu.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {

// Builds either an owner-drawn qn::ToxPopupMenu, with its banner, background and custom-font
// options set, or a plain QMenu. Both get the same count items, "Eintrag Nummer 0" onwards, so
// each owner/plain pair paints the same texts.
std::unique_ptr<QMenu> MakeMenu(bool ownerDrawn, int count)
{
    std::unique_ptr<QMenu> menu;
    if (ownerDrawn) {
        auto owner = std::make_unique<qn::ToxPopupMenu>();
        owner->SetOptions(qn::TOxm::oxmBanner | qn::TOxm::oxmBackground | qn::TOxm::oxmCustomFont);
        owner->SetColor(qn::clYellow);
        owner->Background()->SetStyle(qn::TOxm::oxmHorzGradient);
        owner->Banner()->SetVertical(true);
        owner->Banner()->SetStyle(qn::TOxm::oxmVertGradient);
        owner->Banner()->SetCaption(QStringLiteral("Text bearbeiten"));
        for (int i = 0; i < count; ++i)
            owner->AddItem(QStringLiteral("Eintrag Nummer %1").arg(i));
        // The owner-drawn menu is handed over as its QMenu base, so the paint and measure code
        // below treats both kinds alike.
        menu = std::move(owner);
    } else {
        menu = std::make_unique<QMenu>();
        for (int i = 0; i < count; ++i)
            menu->addAction(QStringLiteral("Eintrag Nummer %1").arg(i));
    }
    // Sizing to sizeHint here gives the image size and the item geometries that the benchmarks
    // read a size that follows the items.
    menu->resize(menu->sizeHint());
    return menu;
}

void Render(QMenu& menu, QImage& target, const QRegion& region)
{
    // Renders at the image origin, clipped to region. Only DrawChildren is passed, not
    // DrawWindowBackground, so Qt fills no background first and the time is that of the menu's own
    // painting.
    menu.render(&target, QPoint(), region, QWidget::DrawChildren);
}

void BM_FullPaint(benchmark::State& state, bool ownerDrawn)
{
    const auto menu = MakeMenu(ownerDrawn, int(state.range(0)));
    // The image takes the menu size set in MakeMenu; premultiplied ARGB32 is the raster format
    // QPainter draws to most directly.
    QImage target(menu->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Render(*menu, target, QRegion(menu->rect()));
}

void BM_HoverRepaint(benchmark::State& state, bool ownerDrawn)
{
    const auto menu = MakeMenu(ownerDrawn, int(state.range(0)));
    QImage target(menu->size(), QImage::Format_ARGB32_Premultiplied);
    // One full paint before timing, so the loop measures only the partial repaint after a hover
    // change.
    Render(*menu, target, QRegion(menu->rect()));
    const QList<QAction*> items = menu->actions();
    int i = 0;
    for (auto _ : state) {
        // The index wraps modulo the item count, so the hover walks the items in a ring: with 12
        // items, iteration 11 moves from item 11 back to item 0.
        QAction* from = items[i % items.size()];
        QAction* to = items[(i + 1) % items.size()];
        menu->setActiveAction(to);
        // Only the union of the old and the new item's rectangles is painted, the area a hover
        // change touches.
        Render(*menu, target, QRegion(menu->actionGeometry(from)) + menu->actionGeometry(to));
        ++i;
    }
}

void BM_Measure(benchmark::State& state, bool ownerDrawn)
{
    const auto menu = MakeMenu(ownerDrawn, int(state.range(0)));
    for (auto _ : state) {
        // The StyleChange event marks the items for measuring again, so each sizeHint lays out all
        // items anew; DoNotOptimize keeps the result from being discarded.
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(menu.get(), &styleChange);
        benchmark::DoNotOptimize(menu->sizeHint());
    }
}

// Each registration runs with 12 and 50 items; the capture name becomes part of the benchmark name
// (for example BM_FullPaint/owner/12), so the pairs line up in the report.
BENCHMARK_CAPTURE(BM_FullPaint, owner, true)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullPaint, plain, false)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HoverRepaint, owner, true)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HoverRepaint, plain, false)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Measure, owner, true)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Measure, plain, false)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarksOffscreen(argc, argv);
}
