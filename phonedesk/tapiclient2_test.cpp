#include "phonedesk/tapiclient2.h"

#include "foundation/ini/usermode.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct Sent {
    qint32 command;
    qint32 requestNumber;
    QString number;
};

// A hub that records what the window sends.
struct RecordingHub : IHubLink {
    std::vector<Sent>* sent;
    bool* registered;
    int* tries;
    bool IsRegistered() const override { return *registered; }
    bool TryRegister() override
    {
        ++*tries;
        return *registered;
    }
    void Send(qint32 command, qint32 requestNumber, const TStreamStorage& values) override
    {
        sent->push_back({command, requestNumber, values.ReadString(hub::value::Number)});
    }
    void SetOnMessage(TOnMessage) override {}
};

struct TapiWindow : ::testing::Test {
    test::TempEnv env;
    std::vector<Sent> sent;
    bool registered = true;
    int tries = 0;

    std::unique_ptr<TTapiClient2> Make()
    {
        auto hub = std::make_unique<RecordingHub>();
        hub->sent = &sent;
        hub->registered = &registered;
        hub->tries = &tries;
        TTapiClientOptions options;
        options.hub = std::move(hub);
        options.version = u"1.2.3"_qs;
        options.useTray = false;
        return std::make_unique<TTapiClient2>(std::move(options));
    }
};

TEST_F(TapiWindow, DialHangsUpFirstAndTextWithoutNumberSendsNothing)
{
    auto window = Make();
    auto* dial = window->findChild<QPushButton*>(u"DialButtonX"_qs);
    ASSERT_TRUE(dial);
    EXPECT_FALSE(dial->isEnabled());

    window->SetNumber(u"Firma ABC"_qs);
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_EQ(window->Status(), window->VersionText());
    dial->click();
    EXPECT_TRUE(sent.empty());

    window->SetNumber(u"Müller 017/123-456 (mobil)"_qs);
    EXPECT_EQ(window->Status(), u"</b>Nummer erkannt: <b><FONT color=\"#0080FF\">017123456"_qs);
    dial->click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, hub::command::HangUp);
    EXPECT_EQ(sent[1].command, hub::command::Dial);
    EXPECT_EQ(sent[1].requestNumber, 0);
    EXPECT_EQ(sent[1].number, u"017123456"_qs);
    EXPECT_TRUE(window->Status().contains(u"wird gewählt..."_qs));
    // A running dial blocks the button until a state message comes.
    EXPECT_FALSE(dial->isEnabled());
    window->UpdateDialState(false);
    EXPECT_TRUE(dial->isEnabled());
}

TEST_F(TapiWindow, KeepAliveSendsWhileRegisteredAndTriesOnceWhenNot)
{
    auto window = Make();
    window->CheckTick();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, hub::command::CheckRegistration);
    EXPECT_EQ(window->Status(), u"TAPI </b><FONT color=\"#0080FF\">Version: <b>1.2.3"_qs);

    registered = false;
    window->CheckTick();
    window->CheckTick();
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(TapiWindow, StoredSizesAreKeptWithinTheMinimumAndTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int width, height;
        QSize expected;
    } cases[] = {
        {0, 0, QSize(519, 438)},
        {600, 500, QSize(600, 500)},
        {100000, 100000, area.size()},
        {-5, -5, QSize(150, 25 + 87 + 20)},
    };
    for (const auto& c : cases) {
        WriteUserModeInteger(u"TTapiClient2.Width"_qs, c.width);
        WriteUserModeInteger(u"TTapiClient2.Height"_qs, c.height);
        auto window = Make();
        EXPECT_EQ(window->size(), c.expected) << c.width;
    }
    // The private function is written back on every start.
    EXPECT_TRUE(ReadUserModeString(u"TTapiClient2.PrivateFunction"_qs, {}).size() > 0);
}

} // namespace
