/*
 * Tests of the message boxes. The Open forms call back once and delete themselves later, and the
 * answer hook answers blocking and Open boxes alike in the user's place, so no test waits for a
 * user. Each test flushes deferred deletes before it checks that a box's QPointer has gone null.
 */
#include "uikit/dialogs/messageboxes.h"

#include "uikit/widgets/htmllabel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Deferred deletes run only in a loop of their own level.
void flushDeletes()
{
    // Sending the posted DeferredDelete events here deletes the boxes that deleteLater queued,
    // without entering an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MessageBoxes, OpenedBoxesCallBackOnceAndDeleteThemselves)
{
    std::optional<bool> yes;
    QPointer<THtmlMessageBox> question = OpenQuestionBox(QStringLiteral("<b>Wirklich</b> beenden?"), {}, {},
        [&yes](bool answer) { yes = answer; });
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    // Clicking the button named "FB_OK" answers yes; the callback has already run before the box
    // is deleted.
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("FB_OK")), Qt::LeftButton);
    EXPECT_EQ(yes, true);
    flushDeletes();
    EXPECT_TRUE(question.isNull());

    // A close-all closes the box like its window frame: the answer is "close".
    std::optional<std::pair<bool, QString>> input;
    QPointer<THtmlMessageBox> choice = OpenInputBox(
        {QStringLiteral("Bonn"), QStringLiteral("Ort:"), {}, false, true, {QStringLiteral("Köln"), QStringLiteral("Bonn")}, {}},
        [&input](bool accepted, const QString& result) { input = {accepted, result}; });
    ASSERT_TRUE(choice);
    choice->close();
    ASSERT_TRUE(input.has_value());
    EXPECT_FALSE(input->first);
    // An input box closed this way passes "-1" as its result, not the preset "Bonn".
    EXPECT_EQ(input->second, u"-1");
    flushDeletes();
    EXPECT_TRUE(choice.isNull());
}

TEST(MessageBoxes, AnswerHookAnswersInTheUsersPlace)
{
    QStringList seen;
    // The hook records each box's message text. For an input box it sets the combo's edit text,
    // blanks included; it answers a question with kBoxClose and every other box with kBoxYes.
    SetBoxAnswerHook([&seen](THtmlMessageBox& box) -> std::optional<int> {
        seen << box.MessageLabel()->HTMLText();
        if (box.Mode() == TBoxMode::Input)
            box.findChild<QComboBox*>(QStringLiteral("FINPE"))->setEditText(QStringLiteral("  srv-01 "));
        return box.Mode() == TBoxMode::Question ? kBoxClose : kBoxYes;
    });
    // A question answered with close returns false. The CR LF in the text reaches the label as
    // "<br>", as the list checked at the end shows.
    EXPECT_FALSE(AskQuestionBox(QStringLiteral("Zeile 1\r\nZeile 2")));
    QString server;
    EXPECT_TRUE(InputBox({{}, QStringLiteral("Geben Sie den <b>Servernamen</b> ein:"), {}, false, false, {}, {}}, server));
    // The blanks around " srv-01 " are gone from the result.
    EXPECT_EQ(server, u"srv-01");
    bool closed = false;
    OpenMessageBox(QStringLiteral("Fertig."), {}, {}, [&closed] { closed = true; });
    // With the hook answering, OpenMessageBox calls back before it returns.
    EXPECT_TRUE(closed);
    // Clearing the hook makes later boxes show again.
    SetBoxAnswerHook({});
    flushDeletes();
    EXPECT_EQ(seen, QStringList({QStringLiteral("Zeile 1<br>Zeile 2"),
                        QStringLiteral("Geben Sie den <b>Servernamen</b> ein:"), QStringLiteral("Fertig.")}));
}

} // namespace
} // namespace qn
