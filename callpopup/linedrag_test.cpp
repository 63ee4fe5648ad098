/*
 * Tests the drag of a notifier line: the text taken from sender addresses, the card's picture
 * choice and filled tags, a mouse drag on the window's list, and which drops the list accepts. The
 * NotifierDrag fixture replaces the window's drag start with a recorder that counts drags and
 * keeps their text, pixmap and hot spot. It fills one line, and the test then sends raw mouse
 * events to the list's viewport.
 */
#include "callpopup/linedrag.h"
#include "callpopup/messagelistview.h"
#include "callpopup/notifierwindow.h"
#include "tests/support/tempenv.h"
#include "uikit/dragimage/dragpicture.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace qn;

namespace {

TEST(LineDrag, CarriesTheSendersAddressWord)
{
    struct Case {
        const char* sender;
        const char* text;
    } cases[] = {
        {"Anna Muster <anna@example.org>", "anna@example.org"},
        {"\"Muster, Anna\" <anna@example.org>", "anna@example.org"},
        {"<anna@example.org>", "anna@example.org"},
        {"alt@example.org neu@example.org", "neu@example.org"},
        {"0301234567", "0301234567"},
        {"Anna Muster", "Anna Muster"},
        {"", "Unbekannt"},
    };
    for (const Case& c : cases) {
        TNItem item;
        item.SenderAddress = QString::fromUtf8(c.sender);
        EXPECT_EQ(LineDragText(item), QString::fromUtf8(c.text)) << c.sender;
    }
}

TEST(LineDrag, CardHoldsTheLineValuesAndTheLowestPictureOfItsTemplate)
{
    struct Case {
        const char* templ;
        const char* picture;
    } cases[] = {
        {"<b>[NAME]</b>", "<IMG src=\"idx:0\""},
        {"<IMG src=\"idx:3\"><IMG src=\"idx:2\">", "<IMG src=\"idx:2\""},
        {"<IMG src=\"idx:10\">", "<IMG src=\"idx:10\""},
        {"<IMG src=\"idx:11\">", "<IMG src=\"idx:0\""},
    };
    for (const Case& c : cases) {
        TNItem item;
        item.Values = {u"info"_qs, u"0301234567"_qs, u"Anna Muster"_qs, u"14:07"_qs, u"5.Mrz"_qs};
        item.Template = QString::fromUtf8(c.templ);
        const QString card = LineCardHtml(item);
        EXPECT_TRUE(card.contains(QString::fromUtf8(c.picture))) << c.templ;
        // Replacing the picture never adds a second one, so the card holds exactly one image tag.
        EXPECT_EQ(card.count(u"<IMG"_qs), 1);
        for (int tag = 1; tag < kTemplateTagCount; ++tag) // every tag but the account
            EXPECT_TRUE(card.contains(item.Values[tag])) << item.Values[tag].toStdString();
        // No "[" left means every tag of the card template was filled.
        EXPECT_FALSE(card.contains(u'[')) << "every tag filled";
    }
}

struct NotifierDrag : ::testing::Test {
    test::TempEnv env;
    TQNNotifier window;
    std::unique_ptr<QMimeData> carried;
    QPixmap picture;
    QPoint hotSpot;
    int drags = 0;

    NotifierDrag()
    {
        window.SetDragStarter([this](QDrag& drag) {
            ++drags;
            carried = std::make_unique<QMimeData>();
            carried->setText(drag.mimeData()->text());
            picture = drag.pixmap();
            hotSpot = drag.hotSpot();
        });
        TNItem item;
        item.SenderAddress = u"Anna Muster <anna@example.org>"_qs;
        item.Values = {u"info"_qs, u"anna@example.org"_qs, u"Anna Muster"_qs, u"14:07"_qs, u"5.Mrz"_qs};
        // The one line goes in at row 0, whose centre the press in the test hits.
        window.InsertLine(0, u"<b>Anna Muster</b><br>Betreff"_qs, item);
        window.EndUpdate();
        window.ShowNotifier();
    }
    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QWidget* viewport = window.List().viewport();
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
};

TEST_F(NotifierDrag, MovingAPressedLineDragsTheAddressWithItsCard)
{
    const QPoint start = window.List().visualRect(window.List().model()->index(0, 0)).center();
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A 1-pixel move stays within the start drag distance.
    Mouse(QEvent::MouseMove, start + QPoint(1, 0), Qt::LeftButton);
    EXPECT_EQ(drags, 0) << "within the drag distance";
    // Two pixels beyond the start drag distance, the drag starts.
    Mouse(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton);
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(carried->text(), u"anna@example.org");
    EXPECT_EQ(picture.width(), kDragPictureWidth);
    EXPECT_GT(picture.height(), 10);
    EXPECT_EQ(hotSpot, QPoint(picture.width(), picture.height()));
    Mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
    // After the release the move holds no button, so no second drag starts.
    Mouse(QEvent::MouseMove, start + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ(drags, 1) << "no button, no drag";
}

TEST_F(NotifierDrag, ListTakesTextAsACopyDrop)
{
    EXPECT_TRUE(window.List().viewport()->acceptDrops());
    QMimeData text;
    text.setText(u"etwas"_qs);
    QMimeData picture;
    picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
    struct Case {
        const QMimeData* data;
        Qt::DropActions actions;
        bool accepted;
    } cases[] = {{&text, Qt::CopyAction | Qt::MoveAction, true}, {&text, Qt::CopyAction, true},
        {&text, Qt::MoveAction, false}, {&picture, Qt::CopyAction, false}, {nullptr, Qt::CopyAction, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TMessageListView::AcceptsDrop(c.data, c.actions), c.accepted);
}

} // namespace
