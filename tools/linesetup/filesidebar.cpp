/*
 * Widens the sidebar of Qt's own file dialog to its widest entry by moving the splitter, taking
 * the room from the pane to its right. Nothing changes unless the sidebar is the first of at least
 * two splitter panes and is narrower than it needs to be.
 */
#include "tools/linesetup/filesidebar.h"

#include <QFileDialog>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>

namespace qn {

void WidenSidebarToItsEntries(QFileDialog* dialog)
{
    auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!sidebar || !splitter || splitter->indexOf(sidebar) != 0 || splitter->count() < 2)
        return;
    const int scrollBar = sidebar->verticalScrollBar()->isVisible() ? sidebar->verticalScrollBar()->width() : 0;
    // The width needed is the widest entry, plus the frame on both sides, plus the vertical scroll
    // bar when it is visible.
    const int needed = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + scrollBar;
    QList<int> sizes = splitter->sizes();
    if (sizes.at(0) >= needed)
        return;
    // With sizes 100 and 500 and 140 needed, the right pane gives up 40 and becomes 460; it never
    // goes below 0.
    sizes[1] = qMax(0, sizes.at(1) - (needed - sizes.at(0)));
    sizes[0] = needed;
    splitter->setSizes(sizes);
}

} // namespace qn
