/*
 * Checks the router dialog: port parsing and what accept and reject keep, and test results against
 * a listening, a closed and a silent loopback port. It also checks the test's own limit with a
 * lookup that never answers, the width of the number field and the front keeper. Box texts are
 * read from BoxRecorder's texts. SilentRouter builds a port that never answers out of raw sockets,
 * and HasColour tells the grey cover from the coloured dialog in screen grabs.
 */
#include "tools/linesetup/fritzsetup.h"

#include "tests/support/loglines.h"
#include "tests/support/tempenv.h"
#include "tools/linesetup/testing/recordinghub.h"
#include "uikit/windows/frontkeeper.h"

#include <QCheckBox>
#include <QHostInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace qn;

// Port 2000, loopback host, disabled and MSN "301": all differ from the defaults, so any change
// shows.
const TFritzRc kRecord {2000, u"127.0.0.1"_qs, false, u"301"_qs};

QLineEdit* Edit(TFritzSetup& dialog, const char* name)
{
    // Fields are found by the object names the dialog gives them.
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

// A router on the loopback that never answers: its queue of connections nobody takes is
// full, so a further connection attempt hears nothing back.
class SilentRouter {
public:
    SilentRouter()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The zeroed address asks the system for a free port, the backlog is 0, and getsockname
        // reads the chosen port back. If any call fails, Silent stays false.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Up to 16 non-blocking connects fill the queue, and each one stays open so that the queue
        // stays full.
        for (int tries = 0; tries < 16; ++tries) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_fillers.push_back(filler);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            pollfd wait {filler, POLLOUT, 0};
            // poll waits 300 ms for the socket to become writable; 0 means the handshake never
            // completed.
            if (::poll(&wait, 1, 300) == 0) {
                m_silent = true; // this attempt went unanswered: so will the dialog's
                return;
            }
        }
    }
    ~SilentRouter()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    bool Silent() const { return m_silent; }
    quint16 Port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
    bool m_silent = false;
};

// Whether a picture holds coloured pixels, or only (nearly) grey ones.
bool HasColour(const QImage& picture, int spread)
{
    // Converted to RGB32 so that every pixel is read the same way.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            // A pixel counts as coloured when its channels spread more than the limit: (0,0,255)
            // spreads 255, while a grey such as (200,200,210) spreads 10.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > spread)
                return true;
        }
    }
    return false;
}

TEST(FritzSetup, PortTextIsConvertedOnceForTestAndStore)
{
    // "abc", empty, "0" and "70000" fall back to 1012; " 2000 " is trimmed, and 65535 is the
    // highest port kept.
    const std::pair<QString, qint32> cases[] = {
        {u"abc"_qs, 1012}, {u" 2000 "_qs, 2000}, {QString(), 1012}, {u"0"_qs, 1012}, {u"70000"_qs, 1012},
        {u"65535"_qs, 65535},
    };
    for (const auto& [text, port] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(PortFromText(text), port);
        TFritzSetup dialog(kRecord);
        Edit(dialog, "DC_PORT")->setText(text);
        // Accept writes back both the record and the port field, even on a dialog that was never
        // shown.
        dialog.accept();
        EXPECT_EQ(dialog.Record().Port, port);
        EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), QString::number(port));
    }
}

TEST(FritzSetup, OkTakesTrimmedValuesCancelAndDefaultsKeepTheRest)
{
    TFritzSetup dialog(kRecord);
    EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), u"2000"_qs);
    // The defaults change port and host, and the MSN stays "301".
    dialog.findChild<QPushButton*>(u"FlatSpeedButton1"_qs)->click(); // "Standardwerte"
    EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), u"1012"_qs);
    EXPECT_EQ(Edit(dialog, "DC_HOST")->text(), TLocalSetup::DefaultFritzHost());
    EXPECT_EQ(Edit(dialog, "DC_MSN")->text(), u"301"_qs);
    Edit(dialog, "DC_HOST")->setText(u"  box.local "_qs);
    Edit(dialog, "DC_MSN")->setText(u" "_qs);
    dialog.findChild<QCheckBox*>(u"SC_FRITZON"_qs)->setChecked(true);
    dialog.accept();
    // The host is trimmed, the blank MSN becomes empty, and the port comes from the defaults.
    EXPECT_EQ(dialog.Record(), (TFritzRc {1012, u"box.local"_qs, true, QString()}));

    TFritzSetup cancelled(kRecord);
    Edit(cancelled, "DC_PORT")->setText(u"3000"_qs);
    // Reject keeps the record as it was constructed, although the port field was changed.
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
    // Closing the server leaves a port that nobody listens on any more.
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
        // Both reject and close are refused while the test runs, so the dialog stays visible.
        dialog.reject();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        // Waits up to 10 s for the result.
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(dialog.Testing());
        EXPECT_EQ(boxes.texts, QStringList {text});
        // The test changes nothing.
        EXPECT_EQ(dialog.Record(), kRecord);
        EXPECT_EQ(Edit(dialog, "DC_PORT")->text(), QString::number(port));
    }
}

TEST(FritzSetup, TestWithARouterThatNeverAnswersShowsTheGreyCoverUntilItGivesUp)
{
    test::BoxRecorder boxes;
    SilentRouter router;
    ASSERT_TRUE(router.Silent());
    TFritzSetup dialog(kRecord);
    // A 2 s limit gives the 50 ms looks enough time to see the cover.
    dialog.SetTestTimeout(std::chrono::milliseconds(2000));
    Edit(dialog, "DC_PORT")->setText(QString::number(router.Port()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // What the screen shows of the window: the blue links are its colour.
    const auto shown = [&dialog] { return dialog.screen()->grabWindow(dialog.winId()).toImage(); };
    // The test starts only once the dialog shows on screen in colour, at a spread above 100.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasColour(shown(), 100); }, 5000));

    // Looked at every 50 ms while the test runs, as a user would.
    int looks = 0;
    int greyLooks = 0;
    QTimer look;
    look.callOnTimeout([&] {
        if (!dialog.Testing())
            return;
        ++looks;
        const QImage picture = shown();
        // Null grabs are skipped; a look counts as grey when no pixel spreads more than 24.
        if (!picture.isNull() && !HasColour(picture, 24))
            ++greyLooks;
    });
    look.start(50);
    QSignalSpy finished(&dialog, &TFritzSetup::TestFinished);
    dialog.findChild<QPushButton*>(u"FlatSpeedButton2"_qs)->click();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(boxes.texts, QStringList {u"Die Fritz!Box kann nicht angesprochen werden."_qs});
    // The grey cover was on the screen for (nearly) the whole wait, and is gone after it.
    EXPECT_GE(looks, 5);
    // Two looks are allowed for the moments while the cover goes up and comes down.
    EXPECT_GE(greyLooks, looks - 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasColour(shown(), 100); }, 5000));
    // After the test the dialog is back at its layout size, since the hidden panel kept its room.
    EXPECT_EQ(dialog.size(), dialog.sizeHint().expandedTo(dialog.minimumSize()));
}

TEST(FritzSetup, TestEndsAtItsOwnLimitWhenNoNameServerAnswers)
{
    test::BoxRecorder boxes;
    test::TLogLines log(u"default"_qs);
    TFritzSetup dialog(kRecord);
    // A 300 ms limit, well inside the 5 s wait for each round.
    dialog.SetTestTimeout(std::chrono::milliseconds(300));
    // A name server that never answers: the lookup is asked and its answer never comes.
    QStringList looked;
    // The fake lookup records the host it is asked for and never calls back.
    dialog.SetHostLookup([&](const QString& host, QObject*, std::function<void(const QHostInfo&)>) {
        looked.append(host);
        return int(looked.size());
    });
    Edit(dialog, "DC_HOST")->setText(u"fritz.box"_qs);
    dialog.show();
    QSignalSpy finished(&dialog, &TFritzSetup::TestFinished);
    // Every test has its limit, not only the first.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        dialog.findChild<QPushButton*>(u"FlatSpeedButton2"_qs)->click();
        ASSERT_TRUE(dialog.Testing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == round; }, 5000));
        EXPECT_FALSE(finished.last().at(0).toBool());
        EXPECT_FALSE(dialog.Testing());
        // One lookup per round: each test asks for the name again.
        EXPECT_EQ(looked.size(), round);
    }
    EXPECT_EQ(looked.first(), u"fritz.box"_qs);
    EXPECT_EQ(boxes.texts, QStringList(2, u"Die Fritz!Box kann nicht angesprochen werden."_qs));
    // No warnings from QObject::connect appear in the default log.
    EXPECT_EQ(log.With(u"QObject::connect"_qs), QStringList());
    // Closing works again after the test.
    dialog.reject();
    // Once no test runs, reject closes the dialog.
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FritzSetup, TheEmptyNumberFieldShowsItsWholeHint)
{
    // An empty MSN, so the field shows its placeholder.
    TFritzSetup dialog({2000, u"127.0.0.1"_qs, false, QString()});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* msn = Edit(dialog, "DC_MSN");
    const QString hint = u"Eine Liste von Nummern (MSN) mit Komma getrennt"_qs;
    EXPECT_EQ(msn->placeholderText(), hint);
    EXPECT_EQ(msn->toolTip(), hint);
    // Where the field draws its text: inside the frame, two pixels in on each side.
    QStyleOptionFrame option;
    option.initFrom(msn);
    option.lineWidth = msn->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, msn);
    const QRect contents = msn->style()->subElementRect(QStyle::SE_LineEditContents, &option, msn)
                               .marginsRemoved(msn->textMargins())
                               .adjusted(2, 0, -2, 0);
    EXPECT_GE(contents.width(), msn->fontMetrics().horizontalAdvance(hint))
        << contents.width() << " of " << msn->width();
}

TEST(FritzSetup, KeepsItselfInFrontOnceASecond)
{
    test::TempEnv env;
    TFritzSetup dialog(kRecord);
    // The keeper is a child that the constructor creates.
    auto* keeper = dialog.findChild<TFrontKeeper*>();
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->Running());
    // Once a second is 1000 ms.
    EXPECT_EQ(keeper->IntervalMs(), 1000);
}

} // namespace
