/*
 * Tests the user-mode settings functions in a temporary environment whose configuration folder is
 * config(). It covers quoting of texts, typed reads and write-back, refusal of values that would
 * break lines, the copy made by SetUserModeFolder, owner-only file permissions, and failures that
 * never raise. Each test resets the process-wide settings folder before and after it runs.
 */
#include "foundation/ini/usermode.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Each test starts from the configuration folder as settings folder.
class UserMode : public ::testing::Test {
protected:
    // An empty text returns the settings folder to the configuration folder; without this, a
    // folder set in one test would carry over into the next.
    void SetUp() override { SetUserModeFolder(QString()); }
    void TearDown() override { SetUserModeFolder(QString()); }
    test::TempEnv env;
    QString config() const { return env.path(QStringLiteral("config/")); }
};

TEST_F(UserMode, TextsRoundTripInQuotes)
{
    EXPECT_EQ(UserModeFolder(), config());
    // Values the INI format would otherwise alter: surrounding blanks, a semicolon that would
    // start a comment, inner quotes, a value made only of quotes, an empty text, and characters
    // outside ASCII.
    const QString values[] = {
        QStringLiteral("  blanks ; and semicolon  "),
        QStringLiteral("say \"hi\""),
        QStringLiteral("\"\""),
        QStringLiteral("a;b\"c;d"),
        QString(),
        QStringLiteral("Gr\u00fc\u00dfe \u20ac"),
    };
    for (const QString& value : values) {
        ASSERT_TRUE(WriteUserModeString(QStringLiteral("TForm.Text"), value));
        EXPECT_EQ(ReadUserModeString(QStringLiteral("TForm.Text"), QStringLiteral("<d>")), value) << value.toStdString();
    }
    WriteUserModeString(QStringLiteral("TForm.Quote"), QStringLiteral("say \"hi\""));
    // On disk the value is quoted with its inner quotes doubled, and the line ends with CR LF.
    EXPECT_TRUE(test::readFileBytes(config() + QStringLiteral("UserMode.INI")).contains("TForm.Quote=\"say \"\"hi\"\"\"\r\n"));
}

TEST_F(UserMode, TypedReadsAndWriteBack)
{
    // QuotedNumber holds a number only inside quotes, and Plain carries a trailing comment.
    test::writeFileBytes(config() + QStringLiteral("UserMode.INI"), "[MODE]\r\nQuotedNumber=\"5\"\r\nPlain=abc ; note\r\nN=42\r\nB=0\r\n");
    // A quoted number does not count as a number, so the default 7 comes back.
    EXPECT_EQ(ReadUserModeInteger(QStringLiteral("QuotedNumber"), 7), 7);
    EXPECT_EQ(ReadUserModeInteger(QStringLiteral("N"), 7), 42);
    EXPECT_EQ(ReadUserModeIntegerZero(QStringLiteral("Missing")), 0);
    EXPECT_FALSE(ReadUserModeBool(QStringLiteral("B"), true));
    // For a missing key with writeBack, the default true is returned and stored as Missing=1.
    EXPECT_TRUE(ReadUserModeBool(QStringLiteral("Missing"), true, {}, true));

    // The comment is not part of the text. Write-back quotes the value and keeps " ; note" after
    // it.
    EXPECT_EQ(ReadUserModeString(QStringLiteral("Plain"), {}, {}, true), QStringLiteral("abc"));
    EXPECT_EQ(ReadUserModeString(QStringLiteral("New"), QStringLiteral("dflt"), {}, true), QStringLiteral("dflt"));
    ASSERT_TRUE(WriteUserModeInteger(QStringLiteral("Count"), -3));
    ASSERT_TRUE(WriteUserModeBool(QStringLiteral("Flag"), true));
    // Untouched lines stay as read, new keys are appended to the section in the order they were
    // written, and true is stored as 1.
    EXPECT_EQ(test::readFileBytes(config() + QStringLiteral("UserMode.INI")),
              QByteArray("[MODE]\r\nQuotedNumber=\"5\"\r\nPlain=\"abc\" ; note\r\nN=42\r\nB=0\r\nMissing=1\r\nNew=\"dflt\"\r\n"
                         "Count=-3\r\nFlag=1\r\n"));
    // An empty key reads as an empty text even when a default is given, and a write with an empty
    // key fails.
    EXPECT_TRUE(ReadUserModeString(QString(), QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(WriteUserModeString(QString(), QStringLiteral("x")));
}

TEST_F(UserMode, ALineBreakCannotBreakTheFile)
{
    const QString file = config() + QStringLiteral("UserMode.INI");
    ASSERT_TRUE(WriteUserModeString(QStringLiteral("Note"), QStringLiteral("kept")));
    const QByteArray before = test::readFileBytes(file);
    // A CR LF followed by a section header, a lone LF, a lone CR, and a zero character: each could
    // start a new line or end the text when the file is read.
    const QStringList breaking{QStringLiteral("a\r\n[Evil]\r\nx=1"), QStringLiteral("a\nb"), QStringLiteral("a\rb"),
                               QStringLiteral("a") + QChar(0)};
    for (const QString& value : breaking)
        EXPECT_FALSE(WriteUserModeString(QStringLiteral("Note"), value));
    // Every refused write leaves the file byte for byte as it was, and the old value still reads
    // back.
    EXPECT_EQ(test::readFileBytes(file), before);
    EXPECT_EQ(ReadUserModeString(QStringLiteral("Note"), {}), QStringLiteral("kept"));
}

TEST_F(UserMode, SettingsFolderStartsAsACopyOfTheConfigurationFile)
{
    test::writeFileBytes(config() + QStringLiteral("UserMode.INI"), "[MODE]\r\nFrom=\"config\"\r\n");
    const QString clientRoot = env.path(QStringLiteral("documents/QN-ClientRoot/default"));
    QDir().mkpath(clientRoot);
    // The client folder has no file yet, so the configuration file is copied into it.
    SetUserModeFolder(clientRoot);
    // The folder is stored with a trailing '/'.
    EXPECT_EQ(UserModeFolder(), clientRoot + u'/');
    EXPECT_EQ(ReadUserModeString(QStringLiteral("From"), {}), QStringLiteral("config"));
    WriteUserModeString(QStringLiteral("From"), QStringLiteral("client"));
    // After the copy the two files are separate: a write in the settings folder leaves the
    // configuration file's value unchanged.
    EXPECT_EQ(ReadUserModeString(QStringLiteral("From"), {}, config()), QStringLiteral("config"));

    // A folder that already has its file copies nothing.
    const QString own = env.path(QStringLiteral("own"));
    test::writeFileBytes(own + QStringLiteral("/UserMode.INI"), "[MODE]\r\nFrom=\"own\"\r\n");
    // own already holds a file, so that file is kept rather than replaced by a copy.
    SetUserModeFolder(own);
    EXPECT_EQ(ReadUserModeString(QStringLiteral("From"), {}), QStringLiteral("own"));
}

// The file holds the enciphered pass phrase: owner only, also when it was made otherwise,
// and its folder is made on a fresh machine.
TEST_F(UserMode, MissingFoldersAreMadeAndTheFileIsTheOwnersOnly)
{
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // With the configuration folder removed, the write has to create it.
    ASSERT_TRUE(QDir(config()).removeRecursively());
    ASSERT_TRUE(WriteUserModeString(QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(QFile::permissions(config() + QStringLiteral("UserMode.INI")), ownerOnly);

    QFile::setPermissions(config() + QStringLiteral("UserMode.INI"), ownerOnly | QFile::ReadGroup | QFile::ReadOther);
    // A write narrows permissions that were widened elsewhere back to owner-only.
    ASSERT_TRUE(WriteUserModeString(QStringLiteral("K"), QStringLiteral("w")));
    EXPECT_EQ(QFile::permissions(config() + QStringLiteral("UserMode.INI")), ownerOnly);

    const QString fresh = env.path(QStringLiteral("documents/QN-ClientRoot/default/TAPI/Setup"));
    // The nested folder does not exist yet. SetUserModeFolder creates it, and the copied file is
    // owner-only and holds the last written value.
    SetUserModeFolder(fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(QFile::permissions(fresh + QStringLiteral("/UserMode.INI")), ownerOnly);
    EXPECT_EQ(ReadUserModeString(QStringLiteral("K"), {}), QStringLiteral("w"));
}

TEST_F(UserMode, BrokenOrUnreachableFilesNeverRaise)
{
    const QString blocked = env.path(QStringLiteral("blocked"));
    // blocked is a file, so it cannot serve as a folder.
    test::writeFileBytes(blocked, "a file where a folder should be");
    // The failed write-back is ignored. The string read yields an empty text rather than "d",
    // while the integer read gives its default.
    EXPECT_EQ(ReadUserModeString(QStringLiteral("K"), QStringLiteral("d"), blocked, true), QString());
    EXPECT_EQ(ReadUserModeInteger(QStringLiteral("K"), 5, blocked, true), 5);
    EXPECT_FALSE(WriteUserModeString(QStringLiteral("K"), QStringLiteral("v"), blocked));

    // 13 bytes with a zero as the second byte. The line store ends the text there, so K is not
    // seen and the default 9 comes back, yet the file can still be written and read again.
    test::writeFileBytes(config() + QStringLiteral("UserMode.INI"), QByteArray("\xff\0[MODE]\r\nK=1", 13));
    EXPECT_EQ(ReadUserModeInteger(QStringLiteral("K"), 9), 9);
    EXPECT_TRUE(WriteUserModeInteger(QStringLiteral("K"), 2));
    EXPECT_EQ(ReadUserModeInteger(QStringLiteral("K"), 9), 2);
}

} // namespace
