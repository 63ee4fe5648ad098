#include "tools/linesetup/fritzsetup.h"

#include "tests/support/tempenv.h"
#include "tools/linesetup/testing/recordinghub.h"
#include "uikit/windows/frontkeeper.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

const TFritzRc kRecord {2000, u"127.0.0.1"_qs, false, u"301"_qs};

QLineEdit* Edit(TFritzSetup& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

TEST(FritzSetup, PortTextIsConvertedOnceForTestAndStore)
{
    const std::pair<QString, qint32> cases[] = {
        {u"abc"_qs, 1012}, {u" 2000 "_qs, 2000}, {QString(), 1012}, {u"0"_qs, 1012}, {u"70000"_qs, 1012},
        {u"65535"_qs, 65535},
    };
    for (const auto& [text, port] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(PortFromText(text), port);
        TFritzSetup dialog(kRecord);
        Edit(dialog, "DC_PORT")->setText(text);
        dialog.accept();
        EXPECT_EQ(dialog.Record().Port, port);
        EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), QString::number(port));
    }
}

TEST(FritzSetup, OkTakesTrimmedValuesCancelAndDefaultsKeepTheRest)
{
    TFritzSetup dialog(kRecord);
    EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), u"2000"_qs);
    dialog.findChild<QPushButton*>(u"FlatSpeedButton1"_qs)->click(); // "Standardwerte"
    EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), u"1012"_qs);
    EXPECT_EQ(Edit(dialog, "DC_HOST")->text(), TLocalSetup::DefaultFritzHost());
    EXPECT_EQ(Edit(dialog, "DC_MSN")->text(), u"301"_qs);
    Edit(dialog, "DC_HOST")->setText(u"  box.local "_qs);
    Edit(dialog, "DC_MSN")->setText(u" "_qs);
    dialog.findChild<QCheckBox*>(u"SC_FRITZON"_qs)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.Record(), (TFritzRc {1012, u"box.local"_qs, true, QString()}));

    TFritzSetup cancelled(kRecord);
    Edit(cancelled, "DC_PORT")->setText(u"3000"_qs);
    cancelled.reject();
    EXPECT_EQ(cancelled.Record(), kRecord);
}

TEST(FritzSetup, TestSaysWhetherTheRouterAnswersAndNothingClosesMeanwhile)
{
    test::BoxRecorder boxes;
    QTcpServer router;
    ASSERT_TRUE(router.listen(QHostAddress::LocalHost));
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 closedPort = unused.serverPort();
    unused.close();

    const std::pair<quint16, QString> cases[] = {
        {router.serverPort(), u"Die Fritz!Box scheint bereit zu sein."_qs},
        {closedPort, u"Die Fritz!Box kann nicht angesprochen werden."_qs},
    };
    for (const auto& [port, text] : cases) {
        SCOPED_TRACE(port);
        boxes.texts.clear();
        TFritzSetup dialog(kRecord);
        dialog.show();
        Edit(dialog, "DC_PORT")->setText(QString::number(port));
        QSignalSpy finished(&dialog, &TFritzSetup::TestFinished);
        dialog.findChild<QPushButton*>(u"FlatSpeedButton2"_qs)->click();
        EXPECT_TRUE(dialog.Testing());
        dialog.reject();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(dialog.Testing());
        EXPECT_EQ(boxes.texts, QStringList {text});
        // The test changes nothing.
        EXPECT_EQ(dialog.Record(), kRecord);
        EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), QString::number(port));
    }
}

TEST(FritzSetup, KeepsItselfInFrontOnceASecond)
{
    test::TempEnv env;
    TFritzSetup dialog(kRecord);
    auto* keeper = dialog.findChild<TFrontKeeper*>();
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->Running());
    EXPECT_EQ(keeper->IntervalMs(), 1000);
}

} // namespace
