/*
 * Drives a TDataSetTreeView over test row sets and checks what the user and the dataset end up
 * with. A paged query (PagedRows) reports which pages were asked for, and a memory dataset
 * (MemoryRows) feeds the painting and header tests. Each test builds the view on a dataset, sets
 * the row template and a size. It then paints, scrolls, selects or sends events before it looks at
 * pages, cursor, pixels, header state or drag content. The expected page lists, colours and sizes
 * are what the view and these row sets produce for the rows set up here.
 */
#include "phonedesk/databinding/datasettreeview.h"

#include "phonedesk/databinding/rowstestdata.h"
#include "uikit/dragimage/dragrecord.h"
#include "wire/recordstream.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

// A paint loads only the pages of rows in sight. The first paint asks for one page and measures
// row 0, a scroll to the bottom adds one more page, and rows across a page boundary ask for both
// pages. Scrolling never moves the dataset's cursor, which stays on record 1.
TEST(DataSetTreeView, OnePaintAsksForAtMostTwoPagesAndTheEndForTheLastPageOnly)
{
    PagedRows rows(100000);
    rows.query.Execute();
    TDataSetTreeView view(rows.query);
    view.SetRowTemplate(kRowTemplate);
    view.resize(300, 400);
    Paint(view);
    EXPECT_EQ(rows.pagesAsked(), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(view.RowsModel().IsMeasured(0));

    view.scrollToBottom();
    Paint(view);
    EXPECT_EQ(rows.pagesAsked(), (QStringList{QStringLiteral("0"), QStringLiteral("200")}));

    // Rows across a page boundary: two pages, no more.
    view.scrollTo(view.model()->index(49995, 0), QAbstractItemView::PositionAtTop);
    Paint(view);
    EXPECT_EQ(rows.pagesAsked().mid(2), (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
    EXPECT_EQ(rows.query.RecNo(), 1);
}

// The view's current row and the dataset's record number follow each other in both directions;
// RecNo counts from 1, so row 700 is record 701.
TEST(DataSetTreeView, CursorAndCurrentRowFollowEachOtherAndTheWheelMovesByRecord)
{
    PagedRows rows(1200);
    rows.query.Execute();
    TDataSetTreeView view(rows.query);
    view.SetRowTemplate(kRowTemplate);
    view.resize(300, 400);
    EXPECT_EQ(view.currentIndex().row(), 0);

    view.setCurrentIndex(view.model()->index(700, 0));
    EXPECT_EQ(rows.query.RecNo(), 701);
    rows.query.Next();
    EXPECT_EQ(view.currentIndex().row(), 701);

    // Sends one vertical wheel step to the viewport; a negative delta scrolls down.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    // One notch down moves the cursor one record forward (702 to 703), and one notch up moves it
    // one record back.
    wheel(-120);
    EXPECT_EQ(rows.query.RecNo(), 703);
    wheel(120);
    EXPECT_EQ(rows.query.RecNo(), 702);
    rows.query.Last();
    EXPECT_EQ(view.currentIndex().row(), 1199);
    // On the last record, a further notch down leaves both the cursor and the current row where
    // they are.
    wheel(-120);
    EXPECT_EQ(rows.query.RecNo(), 1200);
    EXPECT_EQ(view.currentIndex().row(), 1199);
}

TEST(DataSetTreeView, SelectedRowsAreDrawnOnTheGradientAndHeightsFollowTheWidth)
{
    MemoryRows rows({{QStringLiteral("Erster Anrufer mit einem langen Namen"), QStringLiteral("0301")},
                     {QStringLiteral("Zweiter"), QStringLiteral("0302")}});
    TDataSetTreeView view(rows.dataSet);
    view.SetRowTemplate(kRowTemplate);
    view.resize(400, 300);
    const QImage shown = view.viewport()->grab().toImage();
    const QRect first = view.visualRect(view.model()->index(0, 0));
    const QRect second = view.visualRect(view.model()->index(1, 0));
    // The colour checks sample a pixel three in from each row's bottom-right corner, which lies
    // outside the text area and inside the selection background.
    ASSERT_GT(first.height(), 10);
    // Selected: the warm lower half of the gradient at the right end; not selected: white.
    const QColor lower = shown.pixelColor(first.right() - 3, first.bottom() - 3);
    EXPECT_GT(lower.red(), 200);
    EXPECT_LT(lower.blue(), 180);
    EXPECT_EQ(shown.pixelColor(second.right() - 3, second.bottom() - 3), QColor(Qt::white));

    // Narrower: the long name wraps, the row gets higher.
    view.resize(120, 300);
    (void)view.viewport()->grab();
    EXPECT_GT(view.visualRect(view.model()->index(0, 0)).height(), first.height());
}

// Saving writes the header's order and widths to the layout file and creates its folders. A new
// view with the same file starts with that layout, while a file that is no header state leaves the
// columns in their defined order and widths.
TEST(DataSetTreeView, HeaderLayoutIsSavedAndABadFileIgnored)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TAPI/Setup/COL.VST"));
    MemoryRows rows({{QStringLiteral("a"), QStringLiteral("1")}});
    // The QWidget* argument is not used; every view gets the same three columns, file and
    // AutoSaveLayout, and SetupHeader applies whatever layout the file holds.
    const auto makeView = [&](QWidget*) {
        auto view = std::make_unique<TDataSetTreeView>(rows.dataSet);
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
        view->header()->resizeSection(0, 150);
        // Moves logical column 2 to the first place, so the restored header must report
        // logicalIndex(0) == 2.
        view->header()->moveSection(2, 0);
        ASSERT_TRUE(view->SaveColumnLayout());
    }
    ASSERT_TRUE(QFile::exists(path));
    {
        auto view = makeView(nullptr);
        EXPECT_EQ(view->header()->logicalIndex(0), 2);
        EXPECT_EQ(view->header()->sectionSize(0), 150);
    }
    // A short text and 4096 bytes of 0xff: neither restores, so column 0 stays first at its
    // defined 200 pixels.
    for (const QByteArray& bad : {QByteArray("kaputt"), QByteArray(4096, '\xff')}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bad);
        file.close();
        auto view = makeView(nullptr);
        EXPECT_EQ(view->header()->logicalIndex(0), 0);
        EXPECT_EQ(view->header()->sectionSize(0), 200);
    }
}

TEST(DataSetTreeView, DraggedRowsCarryTheirTextsAndARecordThatFits)
{
    PagedRows rows(100000);
    rows.query.Execute();
    TDataSetTreeView view(rows.query);
    view.SetRowTemplate(kRowTemplate);
    // MSGFROM and ANAME go into the record stream; MSGFROM alone gives each row's drag text.
    view.DragFields = {{QStringLiteral("MSGFROM"), QStringLiteral("ANAME")}, QStringLiteral("MSGFROM")};
    view.resize(300, 300);
    view.clearSelection();
    for (int row : {3, 5, 9})
        view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TRecordDragContent three = view.SelectedDragContent();
    EXPECT_EQ(three.texts, (QStringList{QStringLiteral("0303"), QStringLiteral("0305"), QStringLiteral("0309")}));
    struct Rows : TRecordSink {
        QList<QVariantList> values;
        void AppendRecord(TRecordVersions&& record) override { values.append(record.back().values); }
    } read;
    // The stream is read back with the same two string fields of 255 characters that the drag
    // record writes.
    const QList<TFieldDef> stored{{QStringLiteral("MSGFROM"), ftString, 255}, {QStringLiteral("ANAME"), ftString, 255}};
    ReadRecordStream(three.stream, stored, read);
    ASSERT_EQ(read.values.size(), 3);
    EXPECT_EQ(read.values[2], (QVariantList{QStringLiteral("0309"), QStringLiteral("Anrufer 9")}));

    // Every row selected: the record stops where it is full, and only its pages are loaded.
    view.selectAll();
    const TRecordDragContent all = view.SelectedDragContent();
    EXPECT_GT(all.rows, 1000);
    EXPECT_LT(all.rows, 100000);
    EXPECT_LE(all.stream.size(), kDragRecordStreamSize);
    EXPECT_EQ(all.texts.size(), all.rows);
    EXPECT_TRUE(WriteDragRecord(QStringLiteral("TMessageData"), all.stream).has_value());
    // The bound allows one page per 500 rows taken plus two, so rows past the cut-off are not
    // read.
    EXPECT_LE(rows.pagesAsked().size(), all.rows / 500 + 2);
}
