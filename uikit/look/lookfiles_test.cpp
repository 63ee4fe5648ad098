/*
 * Tests the look-folder functions against real files, each test in its own test::TempEnv so the
 * client root starts without a look folder. The tests pin down the exact bytes of the seeded files
 * and show that an existing rule file is never overwritten. They also cover how file names become
 * look names, and check that refused names and failed writes return false without touching
 * CurrentLook.txt.
 */
#include "uikit/look/lookfiles.h"

#include "foundation/files/folders.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// A missing or unreadable file reads as empty, so the comparison fails instead of the test
// crashing.
QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // A fatal assertion in a helper only returns from this function; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(LookFiles, FreshFolderGetsTheDefaultLookAndTheCurrentLookFile)
{
    test::TempEnv env;
    const QString folder = GetClientRoot() + QStringLiteral("LookAndFeel/");
    // Checks that it is the first GetCurrentLook call below that creates the folder.
    EXPECT_FALSE(QDir(folder).exists());

    EXPECT_EQ(GetCurrentLook(), QStringLiteral("Pastell"));
    EXPECT_EQ(GetLookAndFeelFolder(), folder);
    const QByteArray golden =
        "TDataGrid.SecondFont<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TDataGrid<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TDataGrid.Columns<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TDataGrid.Title<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TI_DBGrid<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TI_DBGrid.Columns<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TI_DBGrid.Title<>Font.Name=Tahoma<>Font.Size=10\r\n"
        "TFlatButton<>Color=clGold<>Font.Name=Tahoma\r\n"
        "TFlatSpeedButton<>Color=clGold<>Font.Name=Tahoma\r\n"
        "TTaskButton<>Color=clGold<>Font.Name=Verdana<>Font.Size=8\r\n"
        "TFlatPanel<>Color=clwhite<>Font.Name=Tahoma\r\n"
        "TPanel<>Color=clwhite<>Font.Name=Tahoma\r\n"
        "TPopupMenu<>Font.Name=Tahoma\r\n"
        "TMenu<>Font.Name=Tahoma\r\n"
        "ToxPopupMenu<>Font.Name=Tahoma<>Color=clWhite<>Background.Gradient=clBtnShadow\r\n"
        "ToxMenu<>Font.Name=Tahoma<>Color=clWhite<>Background.Gradient=clBtnShadow\r\n";
    // The golden text matches DefaultLookBytes byte for byte, with CR LF after every line.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("LookAndFeel[Pastell].txt")), golden);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("CurrentLook.txt")), QByteArray("CurrentLook=Pastell\r\n"));

    QStringList looks;
    // A file without brackets lists as an empty name. CurrentLook.txt exists by now, so the next
    // call reads Pastell from disk instead of seeding again.
    WriteAll(folder + QStringLiteral("LookAndFeel.txt"), "TPanel<>Color=clRed\r\n");
    WriteAll(folder + QStringLiteral("LookAndFeel[Blau].txt"), "");
    EXPECT_EQ(GetCurrentLook(&looks), QStringLiteral("Pastell"));
    // The test expects FindFiles to return the files in this order.
    EXPECT_EQ(looks, (QStringList{QString(), QStringLiteral("Blau"), QStringLiteral("Pastell")}));
}

TEST(LookFiles, EditedDefaultLookSurvivesAMissingCurrentLookFile)
{
    test::TempEnv env;
    // Getting the folder creates it, which the write just below needs.
    const QString folder = GetLookAndFeelFolder();
    const QByteArray edited = "TPanel<>Color=clRed\r\n";
    // Writes a Pastell rule file that differs from the built-in one, to check that the first-run
    // path does not overwrite it.
    WriteAll(folder + QStringLiteral("LookAndFeel[Pastell].txt"), edited);

    EXPECT_EQ(GetCurrentLook(), QStringLiteral("Pastell"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("LookAndFeel[Pastell].txt")), edited);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("CurrentLook.txt")), QByteArray("CurrentLook=Pastell\r\n"));
}

TEST(LookFiles, NamesThatLeaveTheFolderAreRefusedAndFailedSavesReported)
{
    test::TempEnv env;
    const QString folder = GetLookAndFeelFolder();
    // Saving succeeds even though no Blau rule file exists, because SaveCurrentLook does not check
    // for one.
    EXPECT_TRUE(SaveCurrentLook(QStringLiteral("Blau")));
    EXPECT_EQ(GetCurrentLook(), QStringLiteral("Blau"));
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".."),
                               QStringLiteral("a\tb"), QStringLiteral("a\nb")}) {
        EXPECT_FALSE(IsValidLookName(bad)) << qPrintable(bad);
        EXPECT_FALSE(SaveCurrentLook(bad)) << qPrintable(bad);
    }
    // The refused saves left the file exactly as the last good save wrote it.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("CurrentLook.txt")), QByteArray("CurrentLook=Blau\r\n"));

    // A name that came in by hand is not used.
    WriteAll(folder + QStringLiteral("CurrentLook.txt"), "CurrentLook=../../etc\r\n");
    // The stored name is not empty, so nothing is seeded, but it fails validation and the result
    // is empty.
    EXPECT_EQ(GetCurrentLook(), QString());

    // A folder in the way of the file makes both writes fail, and they say so.
    QFile::remove(folder + QStringLiteral("CurrentLook.txt"));
    // A folder with the file's name stands in the way, so both writes must fail and return false.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("CurrentLook.txt")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("LookAndFeel[Pastell].txt")));
    EXPECT_FALSE(SaveCurrentLook(QStringLiteral("Pastell")));
    EXPECT_FALSE(WriteDefaultLook());
}

} // namespace
