/*
 * Exercises TNotificationProcessor through a fake view that records its lines and the calls made
 * on it. Notification builds hub messages carrying a structure and a record stream, which Stream
 * writes from Row values. The fixture's Pipe sends the same stream after a transport header. The
 * fixture's structure loader returns a member, so a test can reset it to act as a missing
 * structure file. Tests check line uids, texts, item fields and the order of begin, play, show and
 * end events.
 */
#include "callpopup/basisaccounts.h"
#include "callpopup/notificationprocessor.h"
#include "callpopup/notifierview.h"
#include "foundation/text/datetime.h"
#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"
#include "tests/support/tempenv.h"
#include "wire/fieldstructure.h"
#include "wire/recordrows.h"
#include "wire/transportheader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

// Rows are written with only the fields a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Stream writes values by position in this order, so every row's value list must follow it.
const QList<TFieldDef> kFields = {
    {QStringLiteral("ID"), ftAutoInc, 0},        {QStringLiteral("MSGUID"), ftString, 40},
    {QStringLiteral("MSGTYPE"), ftInteger, 0},    {QStringLiteral("MSGACCOUNT"), ftString, 100},
    {QStringLiteral("MSGFROM"), ftString, 100},   {QStringLiteral("MSGSUBJECT"), ftString, 200},
    {QStringLiteral("ANAME"), ftString, 100},     {QStringLiteral("DATE"), ftDateTime, 0},
};

// Brace order is uid, type, from, name, subject, date, account, state. For example {u"late", 2,
// {}, {}, {}, 46000.5} gives an empty sender, name and subject and date 46000.5. The defaults make
// a live call row, type 2, of account 030-555.
struct Row {
    QString uid;
    int type = 2;
    QString from = QStringLiteral("0301234567");
    QString name = QStringLiteral("Müller");
    QString subject;
    double date = EncodeDateTime(2026, 3, 5, 9, 7, 0, 0);
    QString account = QStringLiteral("030-555");
    qint32 state = usUnmodified;
};

QByteArray Stream(const QList<Row>& rows, QList<TFieldDef> fields = kFields)
{
    TRecordRows records(fields);
    for (const Row& r : rows) {
        // The list follows kFields with ID always 1. The resize cuts it down for a narrower
        // structure, so the first six fields drop ANAME and DATE.
        QVariantList values = {1, r.uid, r.type, r.account, r.from, r.subject, r.name, r.date};
        values.resize(fields.size());
        records.Append(values, r.state);
    }
    return WriteRecordStream(fields, records);
}

const QString kTemplate = QStringLiteral("<b>[NAME]</b> [callfrom] [TIME] [DATE] an [CALLTO]");

// The defaults give a line-server call notification, source 9000, with Signal on, no sound and
// kTemplate. Dest is always 8000.
TStreamStorage Notification(const QList<Row>& rows, qint32 source = 9000, bool signal = true,
                            const QString& sound = {}, const QString& templ = kTemplate,
                            const QList<TFieldDef>& fields = kFields)
{
    TStreamStorage message;
    message.WriteInteger(hub::value::Dest, 8000);
    message.WriteInteger(hub::value::Source, source);
    message.WriteBoolean(hub::value::Signal, signal);
    message.WriteString(hub::value::VoiceNotifier, sound);
    message.WriteString(hub::value::HTMLNotifier, templ);
    message.WriteString(hub::value::AccountName, QStringLiteral("030-555"));
    message.WriteString(hub::value::CallFrom, QStringLiteral("0301234567"));
    message.WriteStream(hub::value::Struct, WriteFieldStructure(fields));
    message.WriteStream(hub::value::DataSet, Stream(rows, fields));
    return message;
}

// The window as processing sees it: lines and what it was told.
struct FakeView : INotifierView {
    QList<QString> texts;
    QList<TNItem> items;
    QStringList events;

    int LineCount() const override { return int(texts.size()); }
    const TNItem& LineItem(int index) const override { return items.at(index); }
    int FindLine(const QString& uid) const override
    {
        // Returns the first line with that uid; an empty uid matches nothing.
        for (int i = 0; !uid.isEmpty() && i < items.size(); ++i) {
            if (items.at(i).MsgUid == uid)
                return i;
        }
        return -1;
    }
    void UpdateLine(int index, const QString& text, const TNItem& item) override
    {
        texts[index] = text;
        items[index] = item;
    }
    void InsertLine(int index, const QString& text, const TNItem& item) override
    {
        texts.insert(index, text);
        items.insert(index, item);
    }
    void BeginUpdate() override { events << QStringLiteral("begin"); }
    void EndUpdate() override { events << QStringLiteral("end"); }
    // Only the file name is recorded, so expectations do not depend on the temporary folder.
    void PlaySound(const QString& file) override { events << u"play " + QFileInfo(file).fileName(); }
    void ShowNotifier() override { events << QStringLiteral("show"); }
};

struct Processing : ::testing::Test {
    test::TempEnv env;
    FakeView view;
    TBasisAccounts accounts;
    std::optional<QList<TFieldDef>> structure = kFields;
    // The loader returns the member on each call, so a test can change or reset structure between
    // messages.
    TNotificationProcessor processor {view, accounts, [this] { return structure; }};

    QString File(const QString& name)
    {
        // A small file makes QFileInfo see a regular file, so the processor plays it.
        QFile file(env.path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        return file.fileName();
    }
    void Pipe(const QList<Row>& rows, qint32 destination = 8000, qint32 source = 7000, qint32 command = -1,
              qint32 signature = TTransportHeader::kSignature)
    {
        // The header is built from command, destination, source and kind 2. Overriding the
        // signature makes IsTransportHeader reject it.
        TTransportHeader header = FillTransportHeader(command, destination, 0, source, 2);
        header.Signature = signature;
        processor.HandlePipeMessage(header, Stream(rows));
    }
};

} // namespace

TEST_F(Processing, HubNotificationsMakeAndUpdateLines)
{
    // The cases cover sources, Signal, date order, empty uids, an empty stream and deleted rows.
    // In "source 7000" only the MSGTYPE 1 row becomes a line. An empty rows case shows nothing
    // even with Signal off.
    const struct {
        const char* name;
        QList<Row> rows;
        qint32 source;
        bool signal;
        QStringList lines;    // uids top to bottom
        QStringList events;
    } cases[] = {
        {"line server row", {{u"a"_qs}}, 9000, true, {u"a"_qs}, {u"begin"_qs, u"show"_qs, u"end"_qs}},
        {"source 7000 takes only the e-mail", {{u"call"_qs, 2}, {u"mail"_qs, 1}}, 7000, true, {u"mail"_qs},
         {u"begin"_qs, u"show"_qs, u"end"_qs}},
        {"other source takes nothing", {{u"a"_qs}}, 1234, true, {}, {u"begin"_qs, u"end"_qs}},
        {"Signal off adds nothing", {{u"a"_qs}}, 9000, false, {}, {u"begin"_qs, u"end"_qs}},
        {"newest on top", {{u"late"_qs, 2, {}, {}, {}, 46000.5}, {u"early"_qs, 2, {}, {}, {}, 46000.2}}, 9000, true,
         {u"late"_qs, u"early"_qs}, {u"begin"_qs, u"show"_qs, u"end"_qs}},
        {"empty uids stay apart", {{QString()}, {QString()}}, 9000, true, {QString(), QString()},
         {u"begin"_qs, u"show"_qs, u"end"_qs}},
        {"no rows (journals read their calls again) shows nothing", {}, 9000, false, {}, {u"begin"_qs, u"end"_qs}},
        {"deleted rows are skipped", {{u"gone"_qs, 2, {}, {}, {}, 1, {}, usDeleted}}, 9000, true, {},
         {u"begin"_qs, u"end"_qs}},
    };
    // Each case gets a fresh view and processor, so no case can update another case's lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView fresh;
        TNotificationProcessor p(fresh, accounts, [] { return kFields; });
        p.HandleHubMessage(Notification(c.rows, c.source, c.signal));
        QStringList uids;
        for (const TNItem& item : fresh.items)
            uids << item.MsgUid;
        EXPECT_EQ(uids, c.lines);
        EXPECT_EQ(fresh.events, c.events);
    }
}

// The expected text puts the trimmed subject, quotes dropped, before the name with <BR>. It also
// strips angle brackets from values, escapes &, and leaves the [DATE] inside the name unreplaced.
TEST_F(Processing, FillsTheTemplateEscapedAndInOnePass)
{
    Row row {u"a"_qs};
    row.name = u"A & B <i>[DATE]</i>"_qs;
    row.subject = u"  Rückruf \"dringend\"  "_qs;
    row.account = u"<b>030&555"_qs;
    processor.HandleHubMessage(Notification({row}));
    ASSERT_EQ(view.texts.size(), 1);
    EXPECT_EQ(view.texts[0], u"<b>Rückruf dringend<BR>A &amp; B i[DATE]/i</b> 0301234567 09:07 5.Mrz an b030&amp;555"_qs);
    EXPECT_EQ(view.items[0].SenderAddress, u"0301234567"_qs);
    EXPECT_EQ(view.items[0].Template, kTemplate);

    // DATE 0: no time and no date; a blank subject leaves the name alone.
    Row undated {u"b"_qs};
    // DATE 0 gives empty TIME and DATE, which leaves the run of spaces before "an".
    undated.date = 0;
    undated.subject = u"   "_qs;
    processor.HandleHubMessage(Notification({undated}));
    EXPECT_EQ(view.texts[0], u"<b>Müller</b> 0301234567   an 030-555"_qs);
}

// A peer may declare DATE as a float or a large integer: a value that is no date shows as
// DATE 0 does.
TEST_F(Processing, ADateOutOfRangeShowsNoTimeAndNoDate)
{
    const struct {
        TFieldType type;
        double date;
    } cases[] = {{ftFloat, 1e13}, {ftFloat, 1e20}, {ftFloat, -1e20}, {ftLargeint, 1e13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        QList<TFieldDef> fields = kFields;
        // DATE is the last field of kFields.
        fields.last().type = c.type;
        Row row {u"far"_qs};
        row.date = c.date;
        view.texts.clear();
        view.items.clear();
        processor.HandleHubMessage(Notification({row}, 9000, true, {}, kTemplate, fields));
        ASSERT_EQ(view.texts.size(), 1);
        EXPECT_EQ(view.texts[0], u"<b>Müller</b> 0301234567   an 030-555"_qs);
        EXPECT_TRUE(view.items[0].Values[3].isEmpty()); // TIME
        EXPECT_TRUE(view.items[0].Values[4].isEmpty()); // DATE
    }
}

TEST_F(Processing, SameUidUpdatesInPlaceKeepingTemplateSoundAndSender)
{
    const QString ring = File(u"ring.wav"_qs);
    // Row y's date 46100 is later than the default date, so y lands above x and x sits at index 1.
    processor.HandleHubMessage(Notification({{u"x"_qs}, {u"y"_qs, 2, {}, {}, {}, 46100}}, 9000, true, ring));
    EXPECT_EQ(view.events, (QStringList {u"begin"_qs, u"play ring.wav"_qs, u"show"_qs, u"end"_qs}));
    view.events.clear();

    Row changed {u"x"_qs, 1, u"0409999"_qs, u"Schmidt"_qs};
    // The update comes with Signal off, another sound and another template. The expectations show
    // the line keeps its first template and sound and takes only the new values and type.
    TStreamStorage update = Notification({changed}, 9000, false, File(u"other.wav"_qs), u"other [NAME]"_qs);
    processor.HandleHubMessage(update);
    ASSERT_EQ(view.texts.size(), 2);
    EXPECT_EQ(view.items[1].MsgUid, u"x"_qs); // kept its place under y
    EXPECT_EQ(view.texts[1], u"<b>Schmidt</b> 0409999 09:07 5.Mrz an 030-555"_qs);
    EXPECT_EQ(view.items[1].MsgType, 1);
    EXPECT_EQ(view.items[1].WaveFile, ring);
    EXPECT_EQ(view.items[1].Template, kTemplate);
    EXPECT_EQ(view.items[1].SenderAddress, u"0301234567"_qs);
    // Signal off still shows the updated line, plays nothing.
    EXPECT_EQ(view.events, (QStringList {u"begin"_qs, u"show"_qs, u"end"_qs}));
}

TEST_F(Processing, SoundsPlayOncePerFileInNameOrderAndMissingFilesStillShow)
{
    const QString b = File(u"b.wav"_qs), a = File(u"a.wav"_qs);
    // The two rows sharing b.wav play it once. The missing file and the folder play nothing, yet
    // each of the four messages still shows, giving five lines.
    processor.HandleHubMessage(Notification({{u"1"_qs}, {u"2"_qs}}, 9000, true, b));
    processor.HandleHubMessage(Notification({{u"3"_qs}}, 9000, true, a));
    processor.HandleHubMessage(Notification({{u"4"_qs}}, 9000, true, env.path(u"missing.wav"_qs)));
    processor.HandleHubMessage(Notification({{u"5"_qs}}, 9000, true, env.root())); // a folder
    EXPECT_EQ(view.events.filter(u"play"_qs), (QStringList {u"play b.wav"_qs, u"play a.wav"_qs}));
    EXPECT_EQ(view.events.count(u"show"_qs), 4);
    EXPECT_EQ(view.texts.size(), 5);
}

TEST_F(Processing, KeepsAtMostAHundredRowsAndRowsWithMissingFields)
{
    QList<Row> rows;
    // The dates rise with i. The first 100 read, 0 to 99, are kept, and top insertion leaves 99
    // first and 0 last.
    for (int i = 0; i < 150; ++i)
        rows.append(Row {QString::number(i), 2, {}, {}, {}, 46000.0 + i});
    processor.HandleHubMessage(Notification(rows));
    ASSERT_EQ(view.texts.size(), 100);
    EXPECT_EQ(view.items.front().MsgUid, u"99"_qs);
    EXPECT_EQ(view.items.back().MsgUid, u"0"_qs);

    // Rows whose structure lacks ANAME and DATE: taken as empty, every row kept.
    QList<TFieldDef> fewer = kFields.mid(0, 6);
    TStreamStorage message = Notification({});
    TStreamStorage narrow;
    // Copies every other value of the default message by its type, replacing only Struct and
    // DataSet.
    for (const QString& name : message.Names()) {
        if (name == hub::value::Struct)
            narrow.WriteStream(name, WriteFieldStructure(fewer));
        else if (name == hub::value::DataSet)
            narrow.WriteStream(name, Stream({{u"n1"_qs}, {u"n2"_qs}}, fewer));
        else if (message.ValueType(name) == TStreamStorage::EValueType::Integer)
            narrow.WriteInteger(name, message.ReadInteger(name));
        else if (message.ValueType(name) == TStreamStorage::EValueType::Boolean)
            narrow.WriteBoolean(name, message.ReadBoolean(name));
        else
            narrow.WriteString(name, message.ReadString(name));
    }
    view.texts.clear();
    view.items.clear();
    processor.HandleHubMessage(narrow);
    ASSERT_EQ(view.texts.size(), 2);
    // The missing ANAME gives an empty name, and the missing DATE gives empty time and date.
    EXPECT_EQ(view.texts[0], u"<b></b> 0301234567   an 030-555"_qs);
}

TEST_F(Processing, IgnoresOtherDestinations)
{
    TStreamStorage message = Notification({{u"a"_qs}});
    TStreamStorage other;
    // The message holds only Dest 7000, so it is dropped before any update bracket: no events at
    // all.
    other.WriteInteger(hub::value::Dest, 7000);
    processor.HandleHubMessage(other);
    EXPECT_TRUE(view.events.isEmpty());
}

TEST_F(Processing, PipeHostRowsUseTheAccountTable)
{
    QFile file(TBasisAccounts::FileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,,\"<i>[NAME]</i>%n[CALLFROM]\",Info@Firma.de\r\n0,,x,stumm\r\n1,,second,INFO@firma.de\r\n");
    file.close();
    ASSERT_TRUE(accounts.Load());

    // Type 1 is needed because Pipe's default source 7000 takes only MSGTYPE 1 rows.
    Row mail {u"m1"_qs, 1, u"\"Eva\" <eva@example.org>"_qs, u"Eva"_qs};
    mail.account = u"INFO@FIRMA.DE"_qs;
    Row silent {u"m2"_qs, 1};
    silent.account = u"Stumm"_qs;
    Pipe({mail, silent});
    ASSERT_EQ(view.texts.size(), 1);
    EXPECT_EQ(view.texts[0], u"<i>Eva</i>\nEva eva@example.org"_qs);
    EXPECT_EQ(view.items[0].SenderAddress, u"\"Eva\" <eva@example.org>"_qs);
    EXPECT_EQ(view.events, (QStringList {u"begin"_qs, u"show"_qs, u"end"_qs}));

    // Wrong destination, kind or signature: no rows; a call row from 7000 is not taken.
    view.events.clear();
    Row other {u"m3"_qs, 1};
    other.account = mail.account;
    // Destination 7000 is not 8000, so no rows are read.
    Pipe({other}, 7000);
    // Signature 4711 fails IsTransportHeader, which gives an empty update.
    Pipe({other}, 8000, 7000, -1, 4711);
    // A type 2 call row from source 7000 is not taken.
    Pipe({Row {u"c1"_qs, 2, {}, {}, {}, 1, mail.account}});
    EXPECT_EQ(view.texts.size(), 1);
    EXPECT_EQ(view.events.count(u"show"_qs), 0);

    // Without a structure file nothing can be read.
    structure.reset();
    // With no structure the loader returns nothing, so the rows stay empty.
    Pipe({other});
    EXPECT_EQ(view.texts.size(), 1);
}

TEST_F(Processing, CommandTwelveHundredReloadsTheAccountsWhateverTheDestination)
{
    Row mail {u"m1"_qs, 1};
    mail.account = u"neu"_qs;
    // The account "neu" is not in the table yet, so no line is made.
    Pipe({mail});
    EXPECT_TRUE(view.texts.isEmpty());

    QFile file(TBasisAccounts::FileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,,[NAME],neu\r\n");
    file.close();
    // Destination 7000 carries no rows here, but command 1200 still reloads the accounts.
    Pipe({}, 7000, 7000, 1200);
    Pipe({mail});
    // The new entry's template "[NAME]" is filled with the default name.
    EXPECT_EQ(view.texts, QList<QString> {u"Müller"_qs});
}
