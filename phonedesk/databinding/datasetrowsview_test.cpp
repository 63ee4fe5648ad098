/*
 * GoogleTest cases that drive TDataSetRowsView through its public members and through events sent
 * to the view, its viewport and its header, then check the results: the pages a paged query was
 * asked for, scroll bar ranges, row rectangles, the selection, the data set's 1-based record
 * number and grabbed pixels. PagedList builds an unshown view over a paged query of generated
 * rows. ShownView puts the view into a shown window over in-memory rows, and its AddGrid adds
 * three columns and the header. Timing tests swap in a fake clock and a settle time so the
 * size-change rule can be stepped. Layout tests write into a temporary folder.
 */
#include "phonedesk/databinding/datasetrowsview.h"

#include "phonedesk/databinding/headermenu.h"
#include "phonedesk/databinding/rowstestdata.h"
#include "tests/support/fakeclock.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/minihtml/htmlhintpopup.h"
#include "wire/recordstream.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHelpEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

// A list of 300 x 400 pixels over a paged query of the rows.
struct PagedList {
    // The query must be executed before the view is built. The member initializer passes
    // Executed(rows.query), and rows is declared before view, so it is constructed first and the
    // view gets a data set that already holds its records.
    explicit PagedList(int count) : rows(count), view(Executed(rows.query))
    {
        view.SetRowTemplate(kRowTemplate);
        view.resize(300, 400);
    }
    // Runs the query and hands it on as its data set base, so the call fits into the view's member
    // initializer.
    static TVirtualDataset& Executed(TPageMWQuery& query)
    {
        query.Execute();
        return query;
    }
    PagedRows rows;
    TDataSetRowsView view;
};

// A view of 400 x 300 pixels inside a shown window (a child's size changes at once).
struct ShownView {
    // rows and window are declared before view, so the data set and the parent exist when the view
    // is built. Members are destroyed in reverse order, so the view goes before the window that is
    // its parent.
    explicit ShownView(const QList<QStringList>& values) : rows(values), view(rows.dataSet, &window)
    {
        view.SetRowTemplate(kRowTemplate);
        // The window is wider than the view, so the view's own geometry sets the viewport width
        // that the column tests compare with.
        window.resize(600, 400);
        view.setGeometry(0, 0, 400, 300);
        window.show();
    }
    void AddGrid()
    {
        // Widths 100, 100 and 60: Name is drawn from a template over ANAME, and Von and Datum-Zeit
        // from the fields MSGFROM and ID. The hint test's x of 10, 150 and 250 lands in each
        // column in turn.
        view.AddColumn({QStringLiteral("Name"), 100, true, QStringLiteral("<b>[ANAME]</b>"), {}});
        view.AddColumn({QStringLiteral("Von"), 100, false, {}, QStringLiteral("MSGFROM")});
        view.AddColumn({QStringLiteral("Datum-Zeit"), 60, false, {}, QStringLiteral("ID")});
        view.SetupHeader();
    }
    MemoryRows rows;
    QWidget window;
    TDataSetRowsView view;
};

// The first caller's long name wraps in narrow views. The second caller holds & < >, which the
// hint tests expect plain in the hint text and escaped in the popup. Each caller's second value is
// what the MSGFROM column shows.
const QList<QStringList> kThreeCallers{{QStringLiteral("Erster Anrufer mit einem langen Namen"), QStringLiteral("0301")},
                                       {QStringLiteral("Müller & <Söhne>"), QStringLiteral("0302")},
                                       {QStringLiteral("Dritter"), QStringLiteral("0303")}};

// Dotted-line pixels on the top and bottom edge of a row, right of its text.
int FramePixels(const QImage& image, const QRect& row)
{
    // Counts pixels darker than grey 80 on the row's top and bottom lines, over the rightmost
    // tenth of the image, right of the text. A count above zero means a frame is drawn. For a
    // 400-pixel viewport, x runs from 360 to 399, which is 80 pixels in all.
    int dark = 0;
    for (int x = image.width() * 9 / 10; x < image.width(); ++x) {
        for (int y : {row.top(), row.bottom()})
            dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
    }
    return dark;
}

} // namespace

// The first paint of 100000 rows asks the paged query for page "0" alone and measures rows only
// down to the last one shown.
TEST(DataSetRowsView, OnePaintAsksForAtMostTwoPagesAndTheEndForTheLastPageOnly)
{
    PagedList list(100000);
    PagedRows& rows = list.rows;
    TDataSetRowsView& view = list.view;
    Paint(view);
    EXPECT_EQ(rows.pagesAsked(), QStringList{QStringLiteral("0")});
    // Only the rows shown are measured.
    const int lastShown = view.RowAt(view.viewport()->height() - 1);
    ASSERT_GT(lastShown, 0);
    EXPECT_TRUE(view.RowsModel().IsMeasured(0));
    EXPECT_TRUE(view.RowsModel().IsMeasured(lastShown));
    EXPECT_FALSE(view.RowsModel().IsMeasured(lastShown + 1));
    // The scroll bar counts records, not pixels. Before the end has been laid out, its maximum is
    // the last row's index.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 99999);

    // The end: the last row shown whole at the bottom, the scroll bar ending at the first row shown.
    view.ScrollToEnd();
    Paint(view);
    EXPECT_EQ(rows.pagesAsked(), (QStringList{QStringLiteral("0"), QStringLiteral("200")}));
    const QRect last = view.RowRect(99999);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.bottom(), view.viewport()->height() - 1);
    // One row more would not fit.
    EXPECT_GT(last.bottom() + 1 + last.height(), view.viewport()->height());
    // Once the end is laid out, the maximum drops to the top row of that last screen, so the bar
    // at its end shows no empty space below the last row.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), view.TopRow());
    EXPECT_EQ(view.RowAt(0), view.TopRow());
    EXPECT_LT(view.TopRow(), 99999);

    // Rows across a page boundary: two pages, no more.
    view.ScrollToRow(49995, true);
    // With row 49995 at the top, the rows shown span a page boundary. mid(2) keeps only the pages
    // this paint added. RecNo staying 1 shows that scrolling leaves the cursor alone.
    Paint(view);
    EXPECT_EQ(rows.pagesAsked().mid(2), (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
    EXPECT_EQ(rows.query.RecNo(), 1);
}

TEST(DataSetRowsView, CursorAndCurrentRowFollowEachOtherAndTheWheelMovesByRecord)
{
    PagedList list(1200);
    PagedRows& rows = list.rows;
    TDataSetRowsView& view = list.view;
    EXPECT_EQ(view.CurrentRow(), 0);

    // Rows are 0-based and RecNo is 1-based, so row 700 puts the cursor on record 701. Moving the
    // cursor with Next then moves the current row to 701.
    view.SetCurrentRow(700);
    EXPECT_EQ(rows.query.RecNo(), 701);
    rows.query.Next();
    EXPECT_EQ(view.CurrentRow(), 701);

    // Sends a vertical wheel step to the viewport. 120 is one notch in Qt's units, and a negative
    // delta scrolls down. Trace: record 702, down to 703, up to 702. At the last record, a step
    // down leaves both the cursor and the current row in place.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(rows.query.RecNo(), 703);
    wheel(120);
    EXPECT_EQ(rows.query.RecNo(), 702);
    rows.query.Last();
    EXPECT_EQ(view.CurrentRow(), 1199);
    wheel(-120);
    EXPECT_EQ(rows.query.RecNo(), 1200);
    EXPECT_EQ(view.CurrentRow(), 1199);
}

TEST(DataSetRowsView, SelectedRowsAreDrawnOnTheGradientAndHeightsFollowTheWidth)
{
    MemoryRows rows({{QStringLiteral("Erster Anrufer mit einem langen Namen"), QStringLiteral("0301")},
                     {QStringLiteral("Zweiter"), QStringLiteral("0302")}});
    // The first row is expected selected without a click, as the current row at start. The grab
    // right after resize forces the paint that lays the rows out.
    TDataSetRowsView view(rows.dataSet);
    view.SetRowTemplate(kRowTemplate);
    view.resize(400, 300);
    const QImage shown = view.viewport()->grab().toImage();
    const QRect first = view.RowRect(0);
    const QRect second = view.RowRect(1);
    ASSERT_GT(first.height(), 10);
    // Selected: the warm lower half of the gradient at the right end; not selected: white.
    const QColor lower = shown.pixelColor(first.right() - 3, first.bottom() - 3);
    EXPECT_GT(lower.red(), 200);
    EXPECT_LT(lower.blue(), 180);
    EXPECT_EQ(shown.pixelColor(second.right() - 3, second.bottom() - 3), QColor(Qt::white));

    // Narrower: the long name wraps, the row gets higher.
    view.resize(120, 300);
    (void)view.viewport()->grab();
    const int narrow = view.RowRect(0).height();
    EXPECT_GT(narrow, first.height());
    // A larger font: higher again.
    view.SetFontSize(20);
    (void)view.viewport()->grab();
    EXPECT_GT(view.RowRect(0).height(), narrow);
}

TEST(DataSetRowsView, HeaderLayoutIsSavedAndABadFileIgnored)
{
    QTemporaryDir folder;
    // The file lies in folders that don't exist yet. The save only passes if SaveColumnLayout
    // returns true and QFile::exists then finds the file.
    const QString path = folder.filePath(QStringLiteral("TAPI/Setup/COL.VST"));
    MemoryRows rows({{QStringLiteral("a"), QStringLiteral("1")}});
    // The parent argument is unused. Each call builds a fresh view with the same file and columns,
    // so a later view reads what an earlier one saved. SetupHeader comes after the columns and the
    // size because it loads the saved layout.
    const auto makeView = [&](QWidget*) {
        auto view = std::make_unique<TDataSetRowsView>(rows.dataSet);
        view->LayoutFile = path;
        view->AutoSaveLayout = true;
        view->AddColumn({QStringLiteral("Name"), 200, true, QStringLiteral("[ANAME]"), {}});
        view->AddColumn({QStringLiteral("Von"), 110, false, {}, QStringLiteral("MSGFROM")});
        view->AddColumn({QStringLiteral("Datum-Zeit"), 60, false, {}, QStringLiteral("ID")});
        view->resize(500, 200);
        view->SetupHeader();
        return view;
    };
    {
        auto view = makeView(nullptr);
        // Set up before the view is shown, the header sits above the rows.
        view->show();
        EXPECT_EQ(view->Header()->height(), TDataSetRowsView::kHeaderHeight);
        EXPECT_TRUE(view->Header()->isVisible());
        EXPECT_GT(view->viewport()->y(), view->Header()->geometry().bottom());
        // Column 0 narrowed to 150, and column 2 moved to the first place, make up the layout the
        // next view must find.
        view->Header()->resizeSection(0, 150);
        view->Header()->moveSection(2, 0);
        ASSERT_TRUE(view->SaveColumnLayout());
    }
    ASSERT_TRUE(QFile::exists(path));
    {
        auto view = makeView(nullptr);
        // Place 0 holds logical column 2, and logical column 0 is 150 wide: both changes came back
        // from the file.
        EXPECT_EQ(view->Header()->logicalIndex(0), 2);
        EXPECT_EQ(view->Header()->sectionSize(0), 150);
    }
    // These two files are not layouts. Loading either must fail quietly and leave the columns as
    // added, with column 0 in place 0 at 200 pixels.
    for (const QByteArray& bad : {QByteArray("kaputt"), QByteArray(4096, '\xff')}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bad);
        file.close();
        auto view = makeView(nullptr);
        EXPECT_EQ(view->Header()->logicalIndex(0), 0);
        EXPECT_EQ(view->Header()->sectionSize(0), 200);
    }
}

// A right click on the header: a check item per column, and the layout items where the layout
// is saved only on request; none at all where the view wants no header menu.
TEST(DataSetRowsView, HeaderMenuShowsAndHidesColumnsAndKeepsTheLayout)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("COL.VST"));
    const QStringList columns{QStringLiteral("Name"), QStringLiteral("Von"), QStringLiteral("Datum-Zeit")};
    const QStringList layoutItems{QString(), QStringLiteral("Sichern"), QStringLiteral("Wiederherstellen")};
    // The layout items appear only with a layout file and AutoSaveLayout off. With HeaderMenu
    // false the menu object exists but nothing pops up.
    const struct {
        const char* name;
        bool headerMenu;
        bool autoSave;
        QString layoutFile;
        QStringList items; // empty: the menu does not show
    } cases[] = {
        {"saved on request", true, false, path, columns + layoutItems},
        {"saved on every change", true, true, path, columns},
        {"no layout file", true, false, QString(), columns},
        {"no header menu", false, false, path, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown({{QStringLiteral("a"), QStringLiteral("1")}});
        shown.view.LayoutFile = c.layoutFile;
        shown.view.AutoSaveLayout = c.autoSave;
        shown.view.HeaderMenu = c.headerMenu;
        shown.AddGrid();
        QHeaderView* header = shown.view.Header();
        QWidget* popped = nullptr;
        QPoint poppedAt;
        // Runs from the event loop, either inside a popup's own loop or in qWait below. It records
        // whichever popup is open and its position, then closes it, so the test never waits on an
        // open menu.
        QTimer::singleShot(0, [&] {
            popped = QApplication::activePopupWidget();
            if (popped) {
                poppedAt = popped->pos();
                popped->close();
            }
        });
        // At the screen point the window system gives, whatever the header's mapping says.
        const QPoint screenPoint(150, 100);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), screenPoint);
        QApplication::sendEvent(header->viewport(), &event);
        QTest::qWait(20);
        // The menu object exists once the grid has columns, even where it does not pop up, so this
        // holds in every case.
        THeaderPopupMenu* menu = shown.view.HeaderPopupMenu();
        ASSERT_TRUE(menu);
        if (c.items.isEmpty()) {
            EXPECT_EQ(popped, nullptr);
            continue;
        }
        EXPECT_EQ(popped, menu);
        EXPECT_EQ(poppedAt, screenPoint);
        QStringList captions;
        for (QAction* item : menu->actions())
            captions << (item->isSeparator() || item->text() == u"-" ? QString() : item->text());
        ASSERT_EQ(captions, c.items);
        // The first three items are the column checks, each checked since every column is shown.
        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE(menu->actions().at(column)->isChecked());
    }

    // Hiding columns: the last one shown cannot be hidden; "Sichern" writes the layout.
    ShownView shown({{QStringLiteral("a"), QStringLiteral("1")}});
    shown.view.LayoutFile = path;
    shown.AddGrid();
    THeaderPopupMenu* menu = shown.view.HeaderPopupMenu();
    QList<std::pair<int, bool>> changes;
    // Records each (column, visible) the menu reports, to check both the order and the direction
    // of the changes.
    menu->onColumnChange = [&](int column, bool visible) { changes << std::pair{column, visible}; };
    // Pops the menu and closes it at once, returning its actions as they stand after that popup,
    // so their checked and enabled states reflect the latest change.
    const auto popup = [&] {
        menu->Popup(QPoint(5, 5));
        menu->hide();
        return menu->actions();
    };
    // Item 2 hides Datum-Zeit. Von can still be hidden afterwards, since Name would stay shown.
    popup().at(2)->trigger();
    EXPECT_TRUE(shown.view.Header()->isSectionHidden(2));
    QList<QAction*> items = popup();
    EXPECT_FALSE(items.at(2)->isChecked());
    EXPECT_TRUE(items.at(1)->isEnabled());
    items.at(1)->trigger();
    items = popup();
    EXPECT_FALSE(items.at(0)->isEnabled()) << "the only column shown stays";
    EXPECT_EQ(changes, (QList<std::pair<int, bool>>{{2, false}, {1, false}}));
    // Item 4 is Sichern: items 0 to 2 are the columns and item 3 is the separator. With
    // AutoSaveLayout off, only this click writes the file.
    items.at(4)->trigger();
    EXPECT_TRUE(QFile::exists(path));
    // Item 1 shows Von again, reported as (1, true).
    popup().at(1)->trigger();
    EXPECT_FALSE(shown.view.Header()->isSectionHidden(1));
    EXPECT_EQ(changes.last(), (std::pair{1, true}));
}

// The header menu lists the columns in header order, or in index order with VTOptions bit 0;
// the owner's hook may disable or hide each item as it is added, and an item toggles its own
// column whatever the order.
TEST(DataSetRowsView, HeaderMenuOrderAndTheOwnersItemHook)
{
    const QString name = QStringLiteral("Name"), from = QStringLiteral("Von"), date = QStringLiteral("Datum-Zeit");
    const struct {
        const char* name;
        int options;
        bool hook; // the owner disables "Von" and hides "Datum-Zeit" (a hidden action is disabled too)
        QStringList captions;
        QList<bool> enabled;
        QList<bool> visible;
    } cases[] = {
        {"header order", 0, false, {date, name, from}, {true, true, true}, {true, true, true}},
        {"index order", THeaderPopupMenu::kIndexOrder, false, {name, from, date}, {true, true, true}, {true, true, true}},
        {"owner's hook", THeaderPopupMenu::kIndexOrder, true, {name, from, date}, {true, false, false}, {true, true, false}},
        {"hook in header order", 0, true, {date, name, from}, {false, true, false}, {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown({{QStringLiteral("a"), QStringLiteral("1")}});
        shown.AddGrid();
        // Moving column 2 to the front makes the header order Datum-Zeit, Name, Von, which differs
        // from the index order Name, Von, Datum-Zeit.
        shown.view.Header()->moveSection(2, 0);
        THeaderPopupMenu* menu = shown.view.HeaderPopupMenu();
        ASSERT_TRUE(menu);
        menu->VTOptions = c.options;
        QList<int> asked;
        if (c.hook) {
            // Called once per column with the kind preset to Normal, which the hook may change.
            // Here column 1 becomes disabled and column 2 hidden, wherever each sits in the menu.
            menu->onAddHeaderPopupItem = [&](TDataSetRowsView& view, int column, THeaderItemKind& kind) {
                EXPECT_EQ(&view, &shown.view);
                EXPECT_EQ(kind, THeaderItemKind::Normal);
                asked << column;
                if (column == 1)
                    kind = THeaderItemKind::Disabled;
                else if (column == 2)
                    kind = THeaderItemKind::Hidden;
            };
        }
        const auto popup = [&] {
            menu->Popup(QPoint(5, 5));
            menu->hide();
            return menu->actions();
        };
        const QList<QAction*> items = popup();
        QStringList captions;
        QList<bool> enabled, visible;
        for (QAction* item : items) {
            captions << item->text();
            enabled << item->isEnabled();
            visible << item->isVisible();
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(visible, c.visible);
        // Three calls per popup when a hook is set, one for each column.
        EXPECT_EQ(asked.size(), c.hook ? 3 : 0);

        // The first item hides the column it names.
        items.at(0)->trigger();
        // The first item is Datum-Zeit in header order and Name in index order. Looking its column
        // up by caption makes the check hold for both.
        const int column = static_cast<int>(QStringList({name, from, date}).indexOf(c.captions.at(0)));
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(shown.view.Header()->isSectionHidden(other), other == column) << other;
    }
}

// The header menu wears the banner menus' look: a grey banner "Spalten" down its left side,
// the items on a background fading from RGB 240, 251, 255 at the left to yellow at the right.
TEST(DataSetRowsView, HeaderMenuHasTheColumnBannerAndTheYellowGradient)
{
    ShownView shown({{QStringLiteral("a"), QStringLiteral("1")}});
    shown.AddGrid();
    THeaderPopupMenu* menu = shown.view.HeaderPopupMenu();
    menu->Popup(QPoint(5, 5));
    menu->hide();
    EXPECT_EQ(menu->Banner()->Caption(), QStringLiteral("Spalten"));
    // Sized to its hint so the grab paints the whole menu. RGB32 makes each pixel a plain RGB
    // value for the checks.
    menu->resize(menu->sizeHint());
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect item = menu->actionGeometry(menu->actions().last());
    ASSERT_GT(item.left(), 10) << "no banner left of the items";
    // Colours count as equal within 8 per channel, which leaves room for gradient steps and
    // rounding.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
    };
    int grey = 0;
    // Column 4 lies in the banner, left of the items. At least one pixel there, 2 pixels in from
    // top and bottom, must be grey.
    for (int y = 2; y < image.height() - 2; ++y)
        grey += near(image.pixel(4, y), qRgb(128, 128, 128));
    EXPECT_GT(grey, 0) << "the banner starts grey";
    // The last item's bottom-left pixel shows the gradient's left colour, and the pixel 4 from the
    // menu's right edge shows its right colour.
    EXPECT_TRUE(near(image.pixel(item.left(), item.bottom()), qRgb(240, 251, 255)));
    const QRgb right = image.pixel(image.width() - 4, item.bottom());
    EXPECT_TRUE(near(right, qRgb(255, 255, 0))) << qRed(right) << "," << qGreen(right) << "," << qBlue(right);
}

TEST(DataSetRowsView, DraggedRowsCarryTheirTextsAndARecordThatFits)
{
    PagedList list(100000);
    PagedRows& rows = list.rows;
    TDataSetRowsView& view = list.view;
    // The record carries MSGFROM and ANAME in that order, and each row's text is its MSGFROM
    // value.
    view.DragFields = {{QStringLiteral("MSGFROM"), QStringLiteral("ANAME")}, QStringLiteral("MSGFROM")};
    view.resize(300, 300);
    view.SelectionModel()->clearSelection();
    // Picked out of order, one of them twice: each row once, in row order.
    for (int row : {9, 3, 5})
        view.SelectionModel()->select(view.RowsModel().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.SelectionModel()->select(QItemSelection(view.RowsModel().index(5, 0), view.RowsModel().index(5, 0)),
                                  QItemSelectionModel::Select);
    TRecordDragContent three = view.SelectedDragContent();
    EXPECT_EQ(three.texts, (QStringList{QStringLiteral("0303"), QStringLiteral("0305"), QStringLiteral("0309")}));
    // A sink that keeps the values of each record's last version as the stream is read.
    struct Rows : TRecordSink {
        QList<QVariantList> values;
        void AppendRecord(TRecordVersions&& record) override { values.append(record.back().values); }
    } read;
    // Read back as two string fields of up to 255 characters, in DragFields order.
    const QList<TFieldDef> stored{{QStringLiteral("MSGFROM"), ftString, 255}, {QStringLiteral("ANAME"), ftString, 255}};
    ReadRecordStream(three.stream, stored, read);
    ASSERT_EQ(read.values.size(), 3);
    // Row 9 comes last because the rows follow row order, not the order they were picked in.
    EXPECT_EQ(read.values[2], (QVariantList{QStringLiteral("0309"), QStringLiteral("Anrufer 9")}));

    // Every row selected: the record stops where it is full, and only its pages are loaded.
    view.SelectAll();
    const TRecordDragContent all = view.SelectedDragContent();
    // More than 1000 rows but not all: the stream stops at kDragRecordStreamSize, and there is one
    // text per row carried.
    EXPECT_GT(all.rows, 1000);
    EXPECT_LT(all.rows, 100000);
    EXPECT_LE(all.stream.size(), kDragRecordStreamSize);
    EXPECT_EQ(all.texts.size(), all.rows);
    EXPECT_TRUE(WriteDragRecord(QStringLiteral("TMessageData"), all.stream).has_value());
    // At most one page per 500 carried rows, with two to spare, so building the drag does not read
    // past where the record is full.
    EXPECT_LE(rows.pagesAsked().size(), all.rows / 500 + 2);
}

TEST(DataSetRowsView, KeysAndClicksMoveTheCurrentRowAndSelectRows)
{
    PagedList list(1200);
    PagedRows& rows = list.rows;
    TDataSetRowsView& view = list.view;
    view.show();
    const auto selected = [&] {
        QList<int> list;
        for (int row = 0; row < 1200; ++row) {
            if (view.IsRowSelected(row))
                list.append(row);
        }
        return list;
    };
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        int current;
        QList<int> selected;
    };
    // Trace: Down selects the new row alone. Shift+Down extends from row 1. A plain Up drops the
    // range. End and Home jump to the ends, and a key past an end keeps both the row and the
    // selection.
    const Key keys[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, {1}},
        {Qt::Key_Down, Qt::ShiftModifier, 2, {1, 2}},
        {Qt::Key_Down, Qt::ShiftModifier, 3, {1, 2, 3}},
        {Qt::Key_Up, Qt::NoModifier, 2, {2}},
        {Qt::Key_End, Qt::NoModifier, 1199, {1199}},
        {Qt::Key_Down, Qt::NoModifier, 1199, {1199}},
        {Qt::Key_Home, Qt::NoModifier, 0, {0}},
        {Qt::Key_Up, Qt::NoModifier, 0, {0}},
    };
    for (const Key& k : keys) {
        QTest::keyClick(&view, Qt::Key(k.key), k.modifiers);
        EXPECT_EQ(view.CurrentRow(), k.current) << k.key;
        EXPECT_EQ(rows.query.RecNo(), k.current + 1) << k.key;
        EXPECT_EQ(selected(), k.selected) << k.key;
    }
    // Keys the list does not use go on to the window.
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &f11);
    EXPECT_FALSE(f11.isAccepted());

    // Clicks: plain, with Ctrl adding a row, with Shift a range from the last click.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.RowRect(row).center());
    };
    // A plain click on row 2 selects it alone and puts the cursor on record 3.
    click(2, Qt::NoModifier);
    EXPECT_EQ(selected(), QList<int>{2});
    EXPECT_EQ(rows.query.RecNo(), 3);
    click(4, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{2, 4}));
    // Shift ranges from the last click, the Ctrl click on row 4, up to row 1, giving rows 1 to 4.
    // The current row follows the click.
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(view.CurrentRow(), 1);
    // A click on a selected row keeps the selection until the button is let go (a drag takes them all).
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.RowRect(3).center());
    EXPECT_EQ(selected(), (QList<int>{1, 2, 3, 4}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.RowRect(3).center());
    // Released without a drag, row 3 alone stays selected and the cursor moves to record 4.
    EXPECT_EQ(selected(), QList<int>{3});
    EXPECT_EQ(rows.query.RecNo(), 4);

    // Ctrl+A selects all 1200 rows, checked one by one through IsRowSelected.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected().size(), 1200);
}

TEST(DataSetRowsView, APageIsTheRowsThatFitAndTheCurrentRowIsAlwaysShownWhole)
{
    PagedList list(1200);
    PagedRows& rows = list.rows;
    TDataSetRowsView& view = list.view;
    Paint(view);
    const int rowHeight = view.RowRect(0).height();
    ASSERT_GT(rowHeight, 0);
    // The rows here share one height, so a page is the whole rows that fit. For example, a
    // 390-pixel viewport with 30-pixel rows gives 13.
    const int perPage = view.viewport()->height() / rowHeight;

    // A page down from row 0 lands on row perPage and the cursor on record perPage + 1. A second
    // one lands on 2 * perPage.
    view.ScrollPage(true);
    EXPECT_EQ(view.CurrentRow(), perPage);
    EXPECT_EQ(rows.query.RecNo(), perPage + 1);
    view.ScrollPage(true);
    EXPECT_EQ(view.CurrentRow(), 2 * perPage);
    // The current row is the last one shown, whole.
    Paint(view);
    EXPECT_LE(view.RowRect(2 * perPage).bottom(), view.viewport()->height() - 1);
    // The next row either reaches the viewport's last line or is not shown at all, so the current
    // row is the last whole row on screen.
    EXPECT_TRUE(view.RowRect(2 * perPage + 1).bottom() >= view.viewport()->height() - 1
                || view.RowRect(2 * perPage + 1).isEmpty());
    view.ScrollPage(false);
    EXPECT_EQ(view.CurrentRow(), perPage);

    // The data set jumping far away brings its row into view.
    rows.query.SetRecNo(900);
    Paint(view);
    EXPECT_EQ(view.CurrentRow(), 899);
    EXPECT_FALSE(view.RowRect(899).isEmpty());
    EXPECT_LE(view.RowRect(899).bottom(), view.viewport()->height() - 1);
}

TEST(DataSetRowsView, AShortListDoesNotScroll)
{
    MemoryRows rows({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    TDataSetRowsView view(rows.dataSet);
    view.SetRowTemplate(kRowTemplate);
    view.resize(300, 400);
    view.show();
    // Both rows fit, so the scroll range stays 0 and nothing scrolls.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    Paint(view);
    EXPECT_EQ(view.RowAt(0), 0);
    EXPECT_EQ(view.RowAt(view.RowRect(0).bottom() + 1), 1);
    // Below the last row's bottom there is no row, so RowAt gives -1.
    EXPECT_EQ(view.RowAt(view.RowRect(1).bottom() + 1), -1);
}

TEST(DataSetRowsView, TheFocusedViewFramesItsCurrentRow)
{
    ShownView shown(kThreeCallers);
    TDataSetRowsView& view = shown.view;
    // hasFocus only holds in the active window, so the window is activated and awaited before
    // setFocus.
    shown.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    view.setFocus();
    ASSERT_TRUE(view.hasFocus());
    const auto frames = [&] {
        const QImage image = view.viewport()->grab().toImage();
        return QList<int>{FramePixels(image, view.RowRect(0)), FramePixels(image, view.RowRect(1))};
    };
    // Row 0, current at the start, is framed. After SetCurrentRow(1) only row 1 is framed, and
    // without focus neither row is.
    const QList<int> onFirst = frames();
    EXPECT_GT(onFirst[0], 0);
    EXPECT_EQ(onFirst[1], 0);
    view.SetCurrentRow(1);
    const QList<int> onSecond = frames();
    EXPECT_EQ(onSecond[0], 0);
    EXPECT_GT(onSecond[1], 0);
    view.clearFocus();
    EXPECT_EQ(frames(), (QList<int>{0, 0}));
}

TEST(DataSetRowsView, HintsShowTheRowOrCellTextWithoutMarkup)
{
    ShownView list(kThreeCallers);
    const int second = list.view.RowRect(1).center().y();
    // In a list without columns, the hint joins the row's two values with a line break and keeps &
    // < > as plain characters.
    EXPECT_EQ(list.view.HintAt(QPoint(10, second)), QStringLiteral("Müller & <Söhne>\n0302"));
    // y 299 lies below the three rows, where there is no row and so no hint.
    EXPECT_EQ(list.view.HintAt(QPoint(10, 299)), QString());

    ShownView grid(kThreeCallers);
    grid.AddGrid();
    const int row = grid.view.RowRect(1).center().y();
    const struct {
        int x;
        QString hint;
    } cells[] = {{10, QStringLiteral("Müller & <Söhne>")}, {150, QStringLiteral("0302")}, {250, QStringLiteral("2")}};
    for (const auto& cell : cells)
        EXPECT_EQ(grid.view.HintAt(QPoint(cell.x, row)), cell.hint) << cell.x;

    // Shown by the mini-HTML hint window, the caller's characters escaped.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, second), list.view.viewport()->mapToGlobal(QPoint(10, second)));
    QCoreApplication::sendEvent(list.view.viewport(), &help);
    const auto* hint = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* popup = dynamic_cast<THtmlHintPopup*>(widget); popup != nullptr && popup->isVisible())
                return popup;
        }
        return static_cast<THtmlHintPopup*>(nullptr);
    }();
    ASSERT_NE(hint, nullptr);
    // The popup's text is mini-HTML: the caller's characters are escaped and the line break
    // becomes <br>.
    EXPECT_EQ(hint->Text(), QStringLiteral("Müller &amp; &lt;Söhne&gt;<br>0302"));
    // Leaving the viewport hides the popup.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list.view.viewport(), &leave);
    EXPECT_FALSE(hint->isVisible());
}

// The mouse takes a column's right edge to a point of the header.
void DragColumnEdge(QHeaderView& header, int column, int to)
{
    // The edge is the section's last pixel in viewport coordinates. A press there takes the resize
    // handle, the move carries it to x = to, and the release ends the drag. The move has NoButton
    // as its button but LeftButton held, as Qt's move events have.
    const int edge = header.sectionViewportPosition(column) + header.sectionSize(column) - 1;
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, 10), header.viewport()->mapToGlobal(QPointF(x, 10)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(header.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(DataSetRowsView, ColumnsStayWithinTheRows)
{
    ShownView grid(kThreeCallers);
    grid.AddGrid();
    QHeaderView& header = *grid.view.Header();
    const int width = grid.view.viewport()->width();
    // A column edge dragged by the mouse stops at the right end of the rows.
    const struct {
        int column;
        int to;
        int expected;
    } drags[] = {{0, 149, 150}, {1, 700, width - 150}, {1, 199, 50}, {0, 500, width}};
    for (const auto& drag : drags) {
        DragColumnEdge(header, drag.column, drag.to);
        EXPECT_EQ(header.sectionSize(drag.column), drag.expected) << drag.column << " to " << drag.to;
    }
    // Set wider than the rows in code: narrowed on the next full re-measure while shown, kept while hidden.
    grid.window.hide();
    header.resizeSection(1, 900);
    EXPECT_EQ(header.sectionSize(1), 900);
    grid.window.show();
    // Shown again, column 1 is narrowed to exactly the viewport width, the widest a column may be.
    EXPECT_EQ(header.sectionSize(1), width);
}

// Only what the user does on the header is his layout: columns that the program sets or
// narrows to the rows are not saved, a column edge the user drags is.
TEST(DataSetRowsView, OnlyTheUsersOwnColumnChangesAreSaved)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("COL.VST"));
    const auto shownGrid = [&] {
        auto grid = std::make_unique<ShownView>(kThreeCallers);
        grid->view.LayoutFile = path;
        grid->view.AutoSaveLayout = true;
        grid->AddGrid();
        return grid;
    };
    {
        auto grid = shownGrid();
        // Neither the resize in code nor the narrowing after shrinking to 120 is the user's doing,
        // so no file appears, even with AutoSaveLayout on.
        grid->view.Header()->resizeSection(1, 150);
        grid->view.resize(120, 300);
        grid->view.Remeasure();
        EXPECT_LE(grid->view.Header()->sectionSize(0), grid->view.viewport()->width());
        EXPECT_LE(grid->view.Header()->sectionSize(1), grid->view.viewport()->width());
    } // a save still waiting is written as the view goes
    EXPECT_FALSE(QFile::exists(path));
    {
        auto grid = shownGrid();
        DragColumnEdge(*grid->view.Header(), 0, 139);
        EXPECT_EQ(grid->view.Header()->sectionSize(0), 140);
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(shownGrid()->view.Header()->sectionSize(0), 140);
}

TEST(DataSetRowsView, HeightsOutliveSizeChangesForASecondAndFollowTheSettledSize)
{
    const struct {
        qint64 after;
        bool kept;
    } cases[] = {{0, true}, {999, true}, {1000, false}};
    for (const bool grid : {false, true}) {
        for (const auto& c : cases) {
            ShownView shown(kThreeCallers);
            TDataSetRowsView& view = shown.view;
            if (grid) {
                // The name decides the height and, as the last column, takes the width the view gets.
                view.AddColumn({QStringLiteral("Von"), 100, false, {}, QStringLiteral("MSGFROM")});
                view.AddColumn({QStringLiteral("Name"), TDataSetRowsView::kMinColumnWidth, true, QStringLiteral("<b>[ANAME]</b>"), {}});
                view.SetupHeader();
            }
            TFakeClock clock;
            view.SetClock(clock);
            // An hour to settle, so the settle timer cannot fire during the steps. It is set to 0
            // later to let it fire.
            view.SetSizeSettledMs(3600000);
            QCoreApplication::processEvents();
            view.Remeasure(); // the set-up is over: measured at the width the view has
            const int wide = view.RowRect(0).height();
            // The first size change starts the keep-heights period at the fake clock's time. The
            // advance then puts the second change "after" ms later.
            view.resize(380, 300);
            QCoreApplication::processEvents();
            clock.Advance(c.after);
            // Narrow: the long name wraps once it is measured again.
            view.resize(120, 300);
            QCoreApplication::processEvents();
            EXPECT_EQ(view.RowRect(0).height() == wide, c.kept) << grid << " " << c.after;
            // Once the size stays, it is.
            view.SetSizeSettledMs(0);
            // Turns the event loop for up to 5 seconds until the settle timer has fired and row 0
            // is measured at 120 pixels, where the name wraps.
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.RowRect(0).height() > wide; }, 5000)) << grid << " " << c.after;
        }
    }
}

TEST(DataSetRowsView, AHeldPlaceStaysOnItsRecordsWhenTheRowsAreReadAnew)
{
    // calls(n) puts n newer calls, Neu n down to Neu 1, ahead of 100 callers. Every MSGFROM value
    // differs, so with MSGFROM as key field each record is found again after a refill.
    const auto calls = [](int newer) {
        QList<QStringList> rows;
        for (int i = newer; i > 0; --i)
            rows.append({QStringLiteral("Neu %1").arg(i), QStringLiteral("031%1").arg(i)});
        for (int i = 0; i < 100; ++i)
            rows.append({QStringLiteral("Anrufer %1").arg(i), QStringLiteral("030%1").arg(i)});
        return rows;
    };
    const struct {
        const char* name;
        int top;
        bool held;
        int topAfter;
        int currentAfter;
        QList<int> selectedAfter;
        QList<int> selectedAfterShiftUp; // the selection by Shift still starts where it did
    } cases[] = {
        {"held", 40, true, 42, 48, {46, 47, 48}, {46, 47}},
        {"held at the top", 0, true, 0, 48, {46, 47, 48}, {46, 47}},
        {"not held: the current row comes into sight", 40, false, 0, 0, {0}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown(calls(0));
        TDataSetRowsView& view = shown.view;
        // MSGFROM as key field gives HoldPlace the keys it stores. Trace: current 44, then two
        // Shift+Downs select 44 to 46, with 46 current and the range starting at 44.
        view.RowsModel().KeyField = QStringLiteral("MSGFROM");
        view.SetCurrentRow(44);
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        view.verticalScrollBar()->setValue(c.top);
        Paint(view);

        if (c.held)
            view.HoldPlace();
        shown.rows.Fill(calls(2)); // two newer calls in front, the cursor on the first row
        // While held, the refill leaves the top row where it was. Not held, the view follows the
        // cursor to row 0.
        EXPECT_EQ(view.TopRow(), c.held ? c.top : 0); // no scrolling while held
        view.RestorePlace();
        EXPECT_FALSE(view.IsPlaceHeld());

        // Restored, everything moves down by the two new rows: top 40 becomes 42, current 46
        // becomes 48, and the selection becomes 46 to 48. At the top the view stays at row 0, so
        // the newer calls come into sight.
        EXPECT_EQ(view.TopRow(), c.topAfter);
        EXPECT_EQ(view.CurrentRow(), c.currentAfter);
        EXPECT_EQ(shown.rows.dataSet.RecNo(), c.currentAfter + 1);
        const auto selected = [&view] {
            QList<int> rows;
            for (int row = 0; row < view.RowsModel().rowCount(); ++row) {
                if (view.IsRowSelected(row))
                    rows.append(row);
            }
            return rows;
        };
        EXPECT_EQ(selected(), c.selectedAfter);
        // Shift+Up from 48 narrows the range to 46 and 47, so the start of the range moved with
        // its record too. Not held, row 0 stays alone.
        QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(selected(), c.selectedAfterShiftUp);
    }
}
