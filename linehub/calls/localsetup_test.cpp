/*
 * Checks TLocalSetup against files in a temporary client root. A full file must load into the
 * expected fields and save back byte for byte, and missing or broken values must give the
 * defaults. Saved values must never spill onto a second line. The old file must be moved once per
 * object, and only when it can be copied.
 */
#include "linehub/calls/localsetup.h"

#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Made by tests/oracle/localsetup/make_localsetup.pas (the class library's TStringList).
const QByteArray kLocalSetupFile = QByteArray(
    "\x43\x72\x6f\x6e\x4d\x61\x73\x6b\x3d\x30\x20\x30\x20\x38\x2c\x31\x32\x20\x2a\x20\x2a\x20\x2a\x0d\x0a\x52\x65\x73\x70\x65\x63\x74\x65\x64\x4d\x61\x6e\x64\x61\x6e"
    "\x74\x73\x3d\x43\x3a\x5c\x4d\x61\x6e\x64\x61\x6e\x74\x31\x3c\x62\x72\x3e\x4d\x44\x54\x3a\x5a\x77\x65\x69\x0d\x0a\x4c\x61\x73\x74\x55\x70\x64\x61\x74\x65\x3d\x30"
    "\x31\x2e\x30\x32\x2e\x32\x30\x32\x36\x3c\x62\x72\x3e\x4d\xfc\x6c\x6c\x65\x72\x0d\x0a\x55\x73\x65\x46\x72\x69\x74\x7a\x41\x73\x49\x6e\x6c\x69\x6e\x65\x3d\x31\x0d"
    "\x0a\x46\x72\x69\x74\x7a\x50\x6f\x72\x74\x3d\x34\x37\x31\x31\x0d\x0a\x46\x72\x69\x74\x7a\x48\x6f\x73\x74\x3d\x31\x39\x32\x2e\x31\x36\x38\x2e\x31\x37\x38\x2e\x31"
    "\x0d\x0a\x46\x72\x69\x74\x7a\x4d\x53\x4e\x3d\x31\x32\x33\x2c\x22\x34\x35\x20\x36\x37\x22\x2c\x22\x61\x2c\x62\x22\x2c\x22\x22\x22\x71\x22\x22\x22\x0d\x0a\x45\x78"
    "\x74\x72\x61\x53\x65\x74\x3d\x30\x33\x30\x31\x2a\x3d\x5a\x65\x6e\x74\x72\x61\x6c\x65\x3d\x25\x63\x25\x6e\x30\x33\x30\x32\x3d\x4d\xfc\x6c\x6c\x65\x72\x3c\x62\x72"
    "\x3e\x47\x6d\x62\x48\x3d\x6e\x25\x63\x25\x6e\x39\x39\x25\x25\x3d\x50\x72\x6f\x7a\x65\x6e\x74\x3d\x78\x25\x63\x25\x6e\x0d\x0a"
    , 271);

struct LocalSetup : ::testing::Test {
    test::TempEnv env;
    QString root = env.path(u"client/"_qs);
    TLocalSetup setup{root};

    // Creates the parent folders first, so it can put files at both the current and the old setup
    // place. An ASSERT_TRUE failure here ends only this helper, not the test.
    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray ReadFile() const
    {
        QFile file(setup.GetFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(LocalSetup, ReadsAndWritesEveryKeyInItsFileForm)
{
    WriteFile(setup.GetFileName(), kLocalSetupFile);
    setup.Load();
    EXPECT_EQ(setup.CronMask, u"0 0 8,12 * * *"_qs);
    EXPECT_EQ(setup.RespectedMandants, u"C:\\Mandant1\r\nMDT:Zwei"_qs);
    // LastUpdate keeps the marker as text, unlike RespectedMandants above.
    EXPECT_EQ(setup.LastUpdate, u"01.02.2026<br>Müller"_qs);
    EXPECT_TRUE(setup.UseFritzAsInline);
    EXPECT_EQ(setup.FritzPort, 4711);
    EXPECT_EQ(setup.FritzHost, u"192.168.178.1"_qs);
    // Quoted comma-text items keep their spaces, commas and doubled quotes.
    EXPECT_EQ(setup.FritzMSN, (QStringList{u"123"_qs, u"45 67"_qs, u"a,b"_qs, u"\"q\""_qs}));
    EXPECT_EQ(setup.ExtraSet,
              (QStringList{u"0301*=Zentrale="_qs, u"0302=Müller<br>GmbH=n"_qs, u"99%=Prozent=x"_qs}));

    ASSERT_TRUE(setup.Save());
    // Save must give back the loaded bytes exactly, so key order, line ends, quoting and escapes
    // all have to match what Load accepted.
    EXPECT_EQ(ReadFile(), kLocalSetupFile);
}

TEST_F(LocalSetup, MissingOrBrokenValuesTakeTheirDefaults)
{
    // No file exists yet, so this checks what a fresh object loads.
    setup.Load();
    EXPECT_EQ(setup.CronMask, TLocalSetup::DefaultCronMask());
    EXPECT_EQ(setup.FritzPort, 1012);
    EXPECT_EQ(setup.FritzHost, TLocalSetup::DefaultFritzHost());
    EXPECT_FALSE(setup.UseFritzAsInline);
    EXPECT_TRUE(setup.FritzMSN.isEmpty());
    EXPECT_TRUE(setup.ExtraSet.isEmpty());

    // Each value either fails to parse or lies outside 1..65535, so each gives 1012.
    for (const char* port : {"0", "x12", "", "70000", "-5"}) {
        WriteFile(setup.GetFileName(), QByteArray("FritzPort=") + port + "\r\n");
        setup.Load();
        EXPECT_EQ(setup.FritzPort, 1012) << port;
    }

    // Lines without a name, junk and a missing line end still leave the rest readable.
    WriteFile(setup.GetFileName(), "\x01\xff junk\r\n=leer\r\nUseFritzAsInline=ja\r\nfritzhost=box\r\n"
                                   "FritzPort=99\r\nFritzPort=100\r\nExtraSet=a=b=c");
    // Names match without regard to case ("fritzhost"), the first of two FritzPort lines wins, and
    // "ja" is not "1". A value keeps everything after its first '=' even without a final line end.
    setup.Load();
    EXPECT_FALSE(setup.UseFritzAsInline);
    EXPECT_EQ(setup.FritzHost, u"box"_qs);
    EXPECT_EQ(setup.FritzPort, 99);
    EXPECT_EQ(setup.ExtraSet, QStringList{u"a=b=c"_qs});
}

TEST_F(LocalSetup, SavingKeepsEveryValueOnItsLine)
{
    setup.Load();
    setup.FritzPort = 0;
    setup.CronMask.clear();
    setup.FritzHost = u"box\r\nExtraSet=eingeschmuggelt"_qs;
    setup.RespectedMandants = u"A\nB\r\nC"_qs;
    setup.FritzMSN = {u"1\r\n2"_qs};
    setup.ExtraSet = {u"0301*=Zeile1\r\nZeile2="_qs, u"x=y=N"_qs};
    ASSERT_TRUE(setup.Save());
    // The cleared CronMask and the empty LastUpdate and LookupHost write no line, and port 0 is
    // written as 1012. The smuggled "ExtraSet=" stays inside FritzHost's value behind a marker.
    EXPECT_EQ(ReadFile(), QByteArray("RespectedMandants=A<br>B<br>C\r\n"
                                     "UseFritzAsInline=0\r\n"
                                     "FritzPort=1012\r\n"
                                     "FritzHost=box<br>ExtraSet=eingeschmuggelt\r\n"
                                     "FritzMSN=\"1<br>2\"\r\n"
                                     "ExtraSet=0301*=Zeile1%c%nZeile2=%c%nx=y=N%c%n\r\n"));

    TLocalSetup again(root);
    again.Load();
    EXPECT_EQ(again.CronMask, TLocalSetup::DefaultCronMask());
    // The lone LF, saved as a marker, comes back as CRLF like the others.
    EXPECT_EQ(again.RespectedMandants, u"A\r\nB\r\nC"_qs);
    // The break inside the first rule splits it into two entries on reload.
    EXPECT_EQ(again.ExtraSet, (QStringList{u"0301*=Zeile1"_qs, u"Zeile2="_qs, u"x=y=N"_qs}));
}

TEST_F(LocalSetup, OldFileIsMovedOnce)
{
    const QString oldFile = root + u"Setup/Local.TAPI/ LocalSetup.txt"_qs;
    WriteFile(oldFile, "FritzPort=2000\r\n");
    setup.Load();
    EXPECT_EQ(setup.FritzPort, 2000);
    EXPECT_FALSE(QFile::exists(oldFile));
    EXPECT_EQ(setup.GetFileName(), root + u"TAPI/Setup/LocalSetup.txt"_qs);

    // Looked for once per object only.
    WriteFile(oldFile, "FritzPort=3000\r\n");
    // This object has already looked, so the rewritten old file is ignored; the new object below
    // moves it and reads 3000.
    setup.Load();
    EXPECT_EQ(setup.FritzPort, 2000);
    TLocalSetup fresh(root);
    fresh.Load();
    EXPECT_EQ(fresh.FritzPort, 3000);
}

TEST_F(LocalSetup, OldFileThatCannotBeCopiedLeavesTheSettingsInPlace)
{
    WriteFile(setup.GetFileName(), "FritzPort=4711\r\n");
    // A folder in the old file's place: it exists, but nothing can be copied from it.
    const QString oldFile = root + u"Setup/Local.TAPI/ LocalSetup.txt"_qs;
    ASSERT_TRUE(QDir().mkpath(oldFile));
    setup.Load();
    // The folder passes QFile::exists but cannot be read. The move therefore fails, and both the
    // current file and the folder stay.
    EXPECT_EQ(setup.FritzPort, 4711);
    EXPECT_EQ(ReadFile(), "FritzPort=4711\r\n");
    EXPECT_TRUE(QFileInfo(oldFile).isDir());
}

} // namespace
