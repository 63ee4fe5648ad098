#include "phonedesk/tapiclient2.h"

#include "foundation/ini/usermode.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "phonedesk/cliprecords.h"
#include "phonedesk/historyfile.h"
#include "phonedesk/historymenu.h"
#include "phonedesk/historysounds.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/sound/soundoutput.h"
#include "uikit/sound/wavedata.h"

#include <QDropEvent>
#include <QMimeData>
#include <QtEndian>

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

// An output that keeps what it was given to play.
struct RecordingSound : ISoundOutput {
    std::vector<QByteArray> played;
    void Play(QByteArray wav) override { played.push_back(std::move(wav)); }
};

struct TapiWindow : ::testing::Test {
    test::TempEnv env;
    std::shared_ptr<RecordingSound> sound = std::make_shared<RecordingSound>();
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
        options.sound = sound;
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

TEST_F(TapiWindow, HistoryDeleteAndAddPlayTheirOwnSoundsAndAPickIsSilent)
{
    const THistoryFile file;
    ASSERT_TRUE(file.Save({HistoryEntry(u"Müller"_qs, u"0301"_qs), HistoryEntry(u"Meier"_qs, u"0402"_qs)}));
    auto window = Make();
    auto* history = window->findChild<THistoryMenu*>();
    ASSERT_TRUE(history);
    history->Prepare();

    history->ItemClicked(1, Qt::NoModifier);
    EXPECT_EQ(window->Number(), u"Meier 0402"_qs);
    EXPECT_TRUE(sound->played.empty());

    history->ItemClicked(0, Qt::ShiftModifier);
    EXPECT_EQ(file.Load(), QStringList{HistoryEntry(u"Meier"_qs, u"0402"_qs)});
    ASSERT_EQ(sound->played.size(), 1u);
    EXPECT_EQ(sound->played[0], HistoryDeletedSound());

    history->currentRecord = [] { return THistoryMenu::TRecord{u"Neu"_qs, u"0503"_qs}; };
    history->ItemClicked(-1, Qt::NoModifier);
    EXPECT_EQ(file.Load().value(0), HistoryEntry(u"Neu"_qs, u"0503"_qs));
    ASSERT_EQ(sound->played.size(), 2u);
    EXPECT_EQ(sound->played[1], HistoryAddedSound());
    EXPECT_NE(HistoryAddedSound(), HistoryDeletedSound());
}

TEST_F(TapiWindow, TheNumberFieldTakesADraggedRecordAsACopy)
{
    auto window = Make();
    auto* field = window->findChild<QLineEdit*>(u"PhoneNumber2"_qs);
    ASSERT_TRUE(field);
    QMimeData data;
    ASSERT_TRUE(SetDragRecord(data, QString::fromLatin1(kMessageDataName),
                              WriteClipRecords({{u"030 5551"_qs, u"Müller"_qs}})));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a record without text is taken as well";
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(field, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(window->Number(), u"Müller 030 5551"_qs);
}

TEST(HistorySounds, AreWellFormedPcmWaves)
{
    for (const QByteArray& wav : {HistoryDeletedSound(), HistoryAddedSound(), ToneWave(1000, 0)}) {
        ASSERT_GE(wav.size(), 44);
        EXPECT_TRUE(wav.startsWith("RIFF"));
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
        EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));
        EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16); // bits per sample
    }
    // 120 ms at 22050 Hz, two bytes a sample; the tone starts and ends quietly.
    const QByteArray tone = HistoryAddedSound();
    EXPECT_EQ(tone.size(), 44 + 2646 * 2);
    EXPECT_EQ(qFromLittleEndian<qint16>(tone.constData() + 44), 0);
    EXPECT_EQ(qFromLittleEndian<qint16>(tone.constData() + tone.size() - 2), 0);
}

} // namespace
