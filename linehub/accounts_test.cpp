/*
 * Checks the account file form. A fixed 450-byte file must load into the expected value of every
 * column and save back byte for byte, and the cipher key comes from the settings. Colours and
 * broken rows follow the reading rules, and defaults fill empty accounts. The file is written
 * owner-only and replaced whole, and sound files move by name between the accounts folder and the
 * media folder.
 */
#include "linehub/accounts.h"

#include "linehub/colortext.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace qn;

// Made by tests/oracle/accounts/make_accounts.py (Python's CSV writer, an independent
// %-codec and the RCx model).
const QByteArray kAccountsFile = QByteArray(
    "\x22\x31\x22\x2c\x22\x30\x22\x2c\x22\x42\xfc\x72\x6f\x20\x22\x22\x4e\x6f\x72\x64\x22\x22\x2c\x20\x31\x22\x2c\x22\x5a\x65\x69\x6c\x65\x31\x25\x63\x25\x6e\x5a\x65"
    "\x69\x6c\x65\x32\x22\x2c\x22\xc7\x09\xba\x30\x74\x30\x22\x2c\x22\x30\x22\x2c\x22\x22\x2c\x22\x31\x30\x30\x25\x25\x22\x2c\x22\x61\x3b\x62\x22\x2c\x22\xd0\x08\xee"
    "\xfc\xe5\xa1\x07\x41\x08\xed\x22\x2c\x22\x31\x22\x2c\x22\x6b\x6c\x69\x6e\x67\x65\x6c\x20\x35\x30\x25\x25\x2e\x77\x61\x76\x22\x2c\x22\x63\x6c\x52\x65\x64\x22\x2c"
    "\x22\x24\x30\x30\x31\x32\x33\x34\x35\x36\x22\x2c\x22\x3c\x46\x4f\x4e\x54\x20\x63\x6f\x6c\x6f\x72\x3d\x25\x7c\x23\x46\x46\x30\x30\x30\x30\x25\x7c\x3e\x5b\x4e\x41"
    "\x4d\x45\x5d\x3c\x2f\x46\x4f\x4e\x54\x3e\x22\x2c\x22\x3c\x42\x3e\x25\x7c\x5b\x43\x41\x4c\x4c\x46\x52\x4f\x4d\x5d\x25\x7c\x3c\x2f\x42\x3e\x25\x63\x25\x6e\x3c\x42"
    "\x52\x3e\x22\x2c\x22\x2d\x34\x32\x22\x2c\x22\x31\x22\x2c\x22\x49\x53\x44\x4e\x20\x54\x41\x50\x49\x20\x31\x22\x2c\x22\x31\x22\x2c\x22\x30\x22\x2c\x22\x31\x22\x2c"
    "\x22\x78\x32\x32\x22\x2c\x22\x78\x32\x33\x22\x2c\x22\x78\x32\x34\x22\x2c\x22\x78\x32\x35\x22\x2c\x22\x78\x32\x36\x22\x2c\x22\x20\x3e\x68\xfc\x22\x2c\x22\x22\x2c"
    "\x22\x31\x22\x2c\x22\x30\x22\x2c\x22\xe4\x22\x2c\x22\x22\x2c\x22\x6c\x61\x73\x74\x22\x0d\x0a\x22\x30\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22"
    "\x30\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x30\x22\x2c\x22\x22\x2c\x22\x63\x6c\x4e\x6f\x6e\x65\x22\x2c\x22\x63\x6c\x42\x74\x6e\x46\x61\x63"
    "\x65\x22\x2c\x22\x6b\x6c\x65\x69\x6e\x22\x2c\x22\x67\x72\x6f\xdf\x22\x2c\x22\x30\x22\x2c\x22\x30\x22\x2c\x22\x46\x72\x69\x74\x7a\x21\x20\x39\x38\x37\x22\x2c\x22"
    "\x30\x22\x2c\x22\x30\x22\x2c\x22\x30\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x22\x2c\x22\x30\x22\x2c\x22\x30\x22\x2c"
    "\x22\x22\x2c\x22\x22\x2c\x22\x22\x0d\x0a"
    , 450);

// The values of the first row, column by column, as the file holds them.
QVariant Expected(int column)
{
    // One entry per column of the first row, in column order: bools for Flag columns, numbers for
    // Integer and Colour columns, strings for the rest. Column 12 is the colour 0x0000FF, column
    // 16 the integer -42, and column 11 the sound name.
    static const QVariantList kFirst = {
        true, u"0"_qs, u"Büro \"Nord\", 1"_qs, u"Zeile1\r\nZeile2"_qs, u"geheim"_qs, false, QString(),
        u"100%"_qs, u"a;b"_qs, u"pa\"ss,wort"_qs, true, u"klingel 50%.wav"_qs, 0x0000FF, 0x00123456,
        u"<FONT color=\"#FF0000\">[NAME]</FONT>"_qs, u"<B>\"[CALLFROM]\"</B>\r\n<BR>"_qs, -42, true,
        u"ISDN TAPI 1"_qs, true, false, true, u"x22"_qs, u"x23"_qs, u"x24"_qs, u"x25"_qs, u"x26"_qs,
        u"€uro"_qs, QString(), true, false, u"ä"_qs, QString(), u"last"_qs,
    };
    return kFirst.at(column);
}

QVariant Value(const TACC& account, int column)
{
    // Integer and Colour columns both read through Number, Flag through Flag, and every other kind
    // through Text.
    switch (AccountColumnKind(column)) {
    case TAccountColumnKind::Flag:
        return account.Flag(column);
    case TAccountColumnKind::Integer:
    case TAccountColumnKind::Colour:
        return account.Number(column);
    default:
        return account.Text(column);
    }
}

TEST(Accounts, ReadsAndWritesTheFileFormOfEveryColumn)
{
    test::TempEnv env; // the cipher key setting at its default
    TAccounts accounts;
    accounts.LoadFromStream(kAccountsFile);
    ASSERT_EQ(accounts.GetCount(), 2);
    const TACC& first = accounts.GetAccount(0);
    for (int column = 0; column < accountcol::kCount; ++column)
        EXPECT_EQ(Value(first, column), Expected(column)) << "column " << column;
    const TACC& second = accounts.GetAccount(1);
    // The second row checks a colour stored as kNone and one with the top bit set, which must stay
    // negative as qint32.
    EXPECT_EQ(second.Number(12), colors::kNone);
    EXPECT_EQ(second.Number(13), static_cast<qint32>(0x8000000F));
    EXPECT_EQ(second.LargeTemplate(), u"groß"_qs);
    EXPECT_EQ(second.AccountName(), u"Fritz! 987"_qs);

    // Saving must give the very same bytes, so each column's escaping, quoting and CR LF ending
    // must exactly reverse the reading.
    EXPECT_EQ(accounts.SaveToStream(), kAccountsFile);

    // The enciphered columns hold other bytes of the same length.
    EXPECT_EQ(kAccountsFile.indexOf("geheim"), -1);
    // Columns 5 to 7 (false, empty, 100%) stay plain text, with % written as %%.
    EXPECT_NE(kAccountsFile.indexOf("\"0\",\"\",\"100%%\""), -1);
}

TEST(Accounts, TheCipherKeyIsASetting)
{
    test::TempEnv env;
    // The settings file must exist before TAccounts is constructed, since the constructor takes
    // the cipher key.
    QDir().mkpath(env.path(u"config"_qs));
    QFile keys(env.path(u"config/CipherKeys.INI"_qs));
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write("[RCX]\r\nAccounts=anders\r\n");
    keys.close();
    TAccounts accounts;
    accounts.LoadFromStream(kAccountsFile);
    ASSERT_EQ(accounts.GetCount(), 2);
    // With another key column 4 deciphers to other text, while plain columns such as 2 are
    // unaffected.
    EXPECT_NE(accounts.GetAccount(0).Text(4), u"geheim"_qs);
    EXPECT_EQ(accounts.GetAccount(0).Text(2), u"Büro \"Nord\", 1"_qs);
}

TEST(Accounts, ColoursBlackAndUnreadableBecomeNone)
{
    // Colour 0 is written as kNone's text; other values are written by name or as $ with eight hex
    // digits.
    const std::pair<qint32, const char*> writes[] = {
        {0, "clNone"}, {0x0000FF, "clRed"}, {0x00123456, "$00123456"}, {static_cast<qint32>(0x80000005), "clWindow"},
    };
    for (const auto& [color, text] : writes)
        EXPECT_EQ(ColorToString(color == 0 ? colors::kNone : color), QLatin1String(text));

    // Names match regardless of case, and $ and decimal forms are read; clBlack and 0 end as
    // kNone, as do unreadable texts such as Rot, empty and $xyz.
    const std::pair<const char*, qint32> reads[] = {
        {"clred", 0x0000FF}, {"$FF", 0xFF}, {"255", 255}, {"clBlack", colors::kNone},
        {"0", colors::kNone}, {"Rot", colors::kNone}, {"", colors::kNone}, {"$xyz", colors::kNone},
    };
    for (const auto& [text, color] : reads) {
        TAccounts accounts;
        // Twelve commas after the first field put the quoted text into column 12.
        accounts.LoadFromStream(QByteArray("\"1\"") + QByteArray(12, ',') + '"' + text + "\"\r\n");
        ASSERT_EQ(accounts.GetCount(), 1) << text;
        EXPECT_EQ(accounts.GetAccount(0).Number(12), color) << text;
    }
}

TEST(Accounts, BrokenRowsLoadWhatTheyHold)
{
    TAccounts accounts;
    // A short row, an empty line, a five-field row and a row with an unclosed quote: the empty
    // line is skipped and the other three load.
    accounts.LoadFromStream("\"1\",\"9\"\r\n"            // short row
                            "\r\n"                      // empty line: no account
                            "\"0\",\"8\",\"\",\"\",\"x\"\r\n"
                            "\"1\",\"7\",\"unclosed\r\n");
    ASSERT_EQ(accounts.GetCount(), 3);
    EXPECT_TRUE(accounts.GetAccount(0).Flag(0));
    EXPECT_EQ(accounts.GetAccount(0).OutsideLinePrefix(), u"9"_qs);
    // Defaults fill a broken row too.
    EXPECT_EQ(accounts.GetAccount(0).LargeTemplate(), TAccounts::BuiltInTemplate());
    EXPECT_EQ(accounts.GetAccount(1).OutsideLinePrefix(), u"8"_qs);
    EXPECT_EQ(accounts.GetAccount(2).OutsideLinePrefix(), u"7"_qs);

    // Integers that are not numbers read as 0.
    QByteArray row = accounts.SaveToStream().left(accounts.SaveToStream().indexOf("\r\n"));
    const QList<QByteArray> fields = row.split(',');
    ASSERT_EQ(fields.size(), accountcol::kCount);
    QList<QByteArray> changed = fields;
    // Column 16 is an Integer column; a non-number there must load as 0, and the load replaces the
    // three accounts with this one row.
    changed[16] = "\"zwölf\"";
    accounts.LoadFromStream(changed.join(',') + "\r\n");
    EXPECT_EQ(accounts.GetAccount(0).Number(16), 0);
}

TEST(Accounts, DefaultsFillEmptyAccounts)
{
    TAccounts accounts;
    accounts.EnsureDefaultAccount();
    ASSERT_EQ(accounts.GetCount(), 1);
    const TACC& account = accounts.GetAccount(0);
    EXPECT_TRUE(account.Signal());
    EXPECT_EQ(account.Number(12), colors::kNone);
    EXPECT_EQ(account.SmallTemplate(), TAccounts::BuiltInSmallTemplate());
    EXPECT_EQ(account.LargeTemplate(), TAccounts::BuiltInTemplate());
    accounts.EnsureDefaultAccount();
    EXPECT_EQ(accounts.GetCount(), 1);

    TAccounts own;
    own.SetDefaultTemplates(u"groß"_qs, u"klein"_qs);
    // A one-field row gets the templates set above, not the built-in ones.
    own.LoadFromStream("\"1\"\r\n");
    EXPECT_EQ(own.GetAccount(0).LargeTemplate(), u"groß"_qs);
    EXPECT_EQ(own.GetAccount(0).SmallTemplate(), u"klein"_qs);
    // No accounts save as empty bytes.
    EXPECT_TRUE(TAccounts().SaveToStream().isEmpty());
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Only the nine permission bits are kept, for example 0600 for owner read and write.
    return st.st_mode & 0777;
}

TEST(Accounts, FileIsOwnerOnlyReplacedWholeAndMissingMeansNone)
{
    test::TempEnv env;
    const QString path = env.path(u"setup/accounts_qn_tapi.txt"_qs);
    TAccounts accounts;
    accounts.SetFilePath(path);
    // No file yet: loading gives no accounts.
    accounts.LoadFromFile();
    EXPECT_EQ(accounts.GetCount(), 0);

    accounts.LoadFromStream(kAccountsFile);
    ASSERT_TRUE(accounts.SaveToFile());
    EXPECT_EQ(ModeOf(path), 0600u);
    // The mode is widened and the file saved again; the replaced file must be 0600, so it does not
    // inherit the old mode.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(accounts.SaveToFile());
    EXPECT_EQ(ModeOf(path), 0600u);

    TAccounts reread;
    reread.SetFilePath(path);
    reread.LoadFromFile();
    // Reading back and saving again reproduces the fixture bytes, so the file holds exactly what
    // SaveToStream produced.
    EXPECT_EQ(reread.SaveToStream(), kAccountsFile);

    // A write that fails says so and leaves no trace.
    TAccounts blocked;
    // A path below a regular file cannot be created, so the save must fail; the existing file
    // still loads two accounts.
    blocked.SetFilePath(path + u"/cannot"_qs);
    blocked.EnsureDefaultAccount();
    EXPECT_FALSE(blocked.SaveToFile());
    reread.LoadFromFile();
    EXPECT_EQ(reread.GetCount(), 2);
}

TEST(Accounts, SoundFilesTravelByNameBesideTheFile)
{
    test::TempEnv env;
    QDir().mkpath(env.path(u"setup"_qs));
    QDir().mkpath(env.path(u"media"_qs));
    QFile sound(env.path(u"elsewhere.wav"_qs));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write("RIFF");
    sound.close();

    TAccounts accounts;
    accounts.SetFilePath(env.path(u"setup/accounts_qn_tapi.txt"_qs));
    accounts.SetMediaFolder(env.path(u"media"_qs));
    accounts.EnsureDefaultAccount();
    accounts.GetAccount(0).SetText(accountcol::kSoundFile, sound.fileName());
    // Saving copies the sound from its absolute place to beside the accounts file and stores only
    // its name.
    ASSERT_TRUE(accounts.SaveToFile());
    EXPECT_TRUE(QFile::exists(env.path(u"setup/elsewhere.wav"_qs)));
    EXPECT_NE(accounts.SaveToStream().indexOf("\"elsewhere.wav\""), -1);

    // Loading copies it from setup into media and points the account at the media copy.
    accounts.LoadFromFile();
    EXPECT_EQ(accounts.GetAccount(0).SoundFile(), env.path(u"media/elsewhere.wav"_qs));
    EXPECT_TRUE(QFile::exists(env.path(u"media/elsewhere.wav"_qs)));

    // A stored name never leads out of the folder.
    accounts.LoadFromStream(QByteArray("\"1\"") + QByteArray(11, ',') + "\"..\\..\\elsewhere.wav\"\r\n");
    // Eleven commas put the text into column 11, the sound file; both parent steps are cut off,
    // and elsewhere.wav is found in setup and imported.
    EXPECT_EQ(accounts.GetAccount(0).SoundFile(), env.path(u"media/elsewhere.wav"_qs));
    accounts.LoadFromStream(QByteArray("\"1\"") + QByteArray(11, ',') + "\"..\"\r\n");
    // ".." alone cuts to an empty name, so nothing is imported and the sound stays empty.
    EXPECT_TRUE(accounts.GetAccount(0).SoundFile().isEmpty());
}

} // namespace
