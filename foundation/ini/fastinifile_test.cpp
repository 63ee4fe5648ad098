/*
 * Exercises TFastIniFile on files written byte for byte into a temporary folder and read back the
 * same way. The cases cover several behaviours: case-insensitive lookups in hand-edited text, and
 * saves that rebuild only changed lines while keeping comment columns. They also cover saving on
 * destruction only when something changed, erasing sections and keys, typed reads and writes,
 * defined results for damaged input, and refusal of texts that would add lines. The rest cover
 * failed saves that leave the old file, merging with a save made meanwhile by another object, and
 * the key index of large sections.
 */
#include "foundation/base/exception.h"
#include "foundation/ini/fastinifile.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace qn;

// A file edited by hand: comments, odd spacing, duplicate sections and keys, lines of no
// known form, mixed line ends and no line end at the very end.
const QByteArray kHandEdited =
    "; settings of the line server\r\n"
    "\r\n"
    "[Main]\r\n"
    "   Port  =  1012   \r\n"
    "Host=fritz.box ; the router\r\n"
    "Host=second\r\n"
    "no equals sign here\n"
    "Name=\"a;b\"  ; quoted\r\n"
    "\r\n"
    "; trailing comment of Main\r\n"
    "[main]\r"
    "Extra = x\r\n"
    "[Other]\r\n"
    "\tTabbed\t=\tvalue\r\n"
    "Last=1";

TEST(FastIniFile, ReadsHandEditedLines)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("hand.ini"));
    test::writeFileBytes(path, kHandEdited);
    TFastIniFile ini(path);
    // Section and key names match whatever their case. The tabs around "Tabbed" and "value" are
    // trimmed like spaces, since every byte up to the space counts as blank. The lone "\r" after
    // "[main]" ends that header line on its own.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Other", "tabbed", "value"},
        {"OTHER", "Last", "1"},
        {"Other", "missing", "<default>"},
        {"Main", "Extra", "x"},       // "[main]" comes later and wins over "[Main]"
        {"Main", "Port", "<default>"}, // so the first section's keys are out of reach
        {"Nowhere", "Port", "<default>"},
    };
    for (const auto& c : cases) {
        // The default comes back both for a key missing from a section that exists and for a
        // section that does not exist.
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("<default>")),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    }
    // Main appears once, spelled as its first header, although lookups go to the later "[main]".
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    // Each entry is rebuilt from the trimmed key and value, so the tabs of the file's line are
    // gone.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Other")), (QStringList{QStringLiteral("Tabbed=value"), QStringLiteral("Last=1")}));
}

TEST(FastIniFile, ValuesCommentsAndDuplicatesInOneSection)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("values.ini"));
    test::writeFileBytes(path, "[S]\r\n  Key  =  spaced value  \r\nA=a;b\r\nQ=\"a;b\" ; c\r\nDup=first\r\ndup=second\r\n");
    TFastIniFile ini(path);
    // Section "s" and key "KEY" match case-insensitively, and the blanks on both sides of the
    // value are trimmed.
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("KEY"), {}), QStringLiteral("spaced value"));
    // An unquoted ';' starts a comment, so "a;b" reads as "a".
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("a"));
    // Inside double quotes a ';' is plain text: the comment " ; c" is dropped, the quotes stay.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Q"), {}), QStringLiteral("\"a;b\""));
    // Of "Dup" and "dup" the first line wins.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("DUP"), {}), QStringLiteral("first"));
    // Each key is listed once, in file order and with its first spelling, so "dup" does not
    // appear.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("S")),
              (QStringList{QStringLiteral("Key"), QStringLiteral("A"), QStringLiteral("Q"), QStringLiteral("Dup")}));
    // Without stripping, the stored value comes back whole, comment included.
    ini.SetStripComments(false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("a;b"));
}

TEST(FastIniFile, ChangingOneValueKeepsEveryOtherLineByteForByte)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("hand.ini"));
    test::writeFileBytes(path, kHandEdited);
    {
        TFastIniFile ini(path);
        // "TABBED" finds "Tabbed"; the rewritten line keeps the file's spelling of the key but
        // loses its tabs and blanks.
        ini.WriteString(QStringLiteral("Other"), QStringLiteral("TABBED"), QStringLiteral("new"));
        // UpdateFile writes the file at once, before the object is destroyed.
        ini.UpdateFile();
    }
    QByteArray expected = kHandEdited;
    // Only the changed line is rebuilt as key=value; every other line keeps its bytes, including
    // the lone "\n" and "\r" line ends.
    expected.replace("\tTabbed\t=\tvalue\r\n", "Tabbed=new\r\n");
    expected.append("\r\n"); // the last line gains its line end
    EXPECT_EQ(test::readFileBytes(path), expected);
}

TEST(FastIniFile, WritesKeepCommentColumnsAndInsertAboveTrailingComments)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("w.ini"));
    test::writeFileBytes(path, "[A]\r\nk=abcdef ; note\r\nlong=x;c\r\n; end of A\r\n\r\n[B]\r\nb=1\r\n");
    {
        TFastIniFile ini(path);
        // In "abcdef ; note" the comment starts at column 7, so "z" is padded with 6 spaces and ";
        // note" stays in place.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("z"));
        // "much longer" reaches past column 1 of ";c", so a single space separates value and
        // comment.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("long"), QStringLiteral("much longer"));
        // The new key goes below "long", the last key of A, and above the trailing comment and
        // blank line.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n"));
        // Section C is appended after a blank line, and the key " c " is trimmed to "c".
        ini.WriteString(QStringLiteral("C"), QStringLiteral(" c "), QStringLiteral("3"));
        // An empty value still writes a line "empty=".
        ini.WriteString(QStringLiteral("C"), QStringLiteral("empty"), QString());
    }
    // No UpdateFile was called: the pending changes were saved when the object left its scope.
    EXPECT_EQ(test::readFileBytes(path), QByteArray("[A]\r\nk=z      ; note\r\nlong=much longer ;c\r\nnew=n\r\n; end of A\r\n\r\n"
                                         "[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\nempty=\r\n"));
}

TEST(FastIniFile, SavesOnlyWhenSomethingChanged)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("same.ini"));
    const QByteArray text("[S]\r\n  k = v ; c\n");
    test::writeFileBytes(path, text);
    {
        TFastIniFile ini(path);
        // The stored value without its comment is already "v", so nothing counts as changed.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        EXPECT_FALSE(ini.Modified());
        ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), {});
        QFile::remove(path); // a save would bring it back
    }
    // With nothing changed, the destructor wrote no file.
    EXPECT_FALSE(QFile::exists(path));
    {
        // A file that is absent reads as empty.
        TFastIniFile ini(env.path(QStringLiteral("never.ini")));
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    }
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("never.ini")))); // reading creates nothing
}

TEST(FastIniFile, EraseAndDelete)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("e.ini"));
    test::writeFileBytes(path, "[A]\r\na=1\r\n\r\n; about B\r\n\r\n[B]\r\nb=2\r\nc=3\r\n[C]\r\nx=1\r\n");
    {
        TFastIniFile ini(path);
        // Names match case-insensitively. The header, a=1 and the blank line after it go, but the
        // comment block about B and its blank line stay with B.
        ini.EraseSection(QStringLiteral("a"));
        ini.DeleteKey(QStringLiteral("B"), QStringLiteral("B"));
        ini.WriteString(QStringLiteral("C"), QString(), QString()); // the library's erase
        EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("c"), {}), QStringLiteral("3"));
        EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
        // Section "b" and key "C" match "[B]" and "c=3" whatever their case.
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("b"), QStringLiteral("C")));
    }
    // Only the comment block, section B and its remaining key are left, and section C is gone.
    EXPECT_EQ(test::readFileBytes(path), QByteArray("; about B\r\n\r\n[B]\r\nc=3\r\n"));
}

TEST(FastIniFile, TypedValuesAsTheClassLibraryDoesThem)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("t.ini"));
    test::writeFileBytes(path, "[T]\r\nhex=0x1F\r\ndollar=$10\r\nneg= -7 \r\nbad=12a\r\nquoted=\"5\"\r\nbool2=2\r\nf=1,5\r\nfdot=1.5\r\n"
                    "d=24.12.2026\r\n");
    TFastIniFile ini(path);
    const QString t = QStringLiteral("T");
    // Both "0x1F" and "$10" are read as hexadecimal.
    EXPECT_EQ(ini.ReadInteger(t, QStringLiteral("hex"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(t, QStringLiteral("dollar"), 0), 16);
    // Blanks around " -7 " are trimmed before the number is read.
    EXPECT_EQ(ini.ReadInteger(t, QStringLiteral("neg"), 0), -7);
    // Trailing letters make the text no integer, so the default comes back.
    EXPECT_EQ(ini.ReadInteger(t, QStringLiteral("bad"), 9), 9);
    // Quotes are not removed, so a quoted 5 is no number either.
    EXPECT_EQ(ini.ReadInteger(t, QStringLiteral("quoted"), 9), 9);
    // Any non-zero integer reads as true.
    EXPECT_TRUE(ini.ReadBool(t, QStringLiteral("bool2"), false));
    EXPECT_TRUE(ini.ReadBool(t, QStringLiteral("missing"), true));
    EXPECT_FALSE(ini.ReadBool(t, QStringLiteral("bad"), false));
    // The decimal separator is the comma: "1,5" reads as 1.5, while "1.5" gives the default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(t, QStringLiteral("f"), 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(t, QStringLiteral("fdot"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadDate(t, QStringLiteral("d"), 0), 46380.0);

    ini.WriteBool(t, QStringLiteral("b"), true);
    ini.WriteInteger(t, QStringLiteral("i"), -42);
    ini.WriteFloat(t, QStringLiteral("fl"), 2.25);
    ini.WriteDateTime(t, QStringLiteral("dt"), 46380.5);
    // WriteBool stores true as "1".
    EXPECT_EQ(ini.ReadString(t, QStringLiteral("b"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(t, QStringLiteral("i"), {}), QStringLiteral("-42"));
    // WriteFloat writes the comma as decimal separator.
    EXPECT_EQ(ini.ReadString(t, QStringLiteral("fl"), {}), QStringLiteral("2,25"));
    EXPECT_EQ(ini.ReadString(t, QStringLiteral("dt"), {}), QStringLiteral("24.12.2026 12:00:00"));
}

TEST(FastIniFile, BadInputGivesADefinedResult)
{
    test::TempEnv env;
    // Each case is a damaged file with the value expected for [S] k. A header without ']' is no
    // section, text after a zero byte is ignored, and a key without '=' is plain text.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* value; // of [S] k
    } cases[] = {
        {"truncated header", "[S]\r\nk=1\r\n[T", "1"},
        {"truncated key", "[S]\r\nk", "<d>"},
        {"zero byte ends the text", QByteArray("[S]\r\nk=1\0\r\nk2=2", 15), "1"},
        {"binary", QByteArray("\xff\xfe[\x01\x02]\r\n\x80=\x81\r\n\0[S]\r\nk=1", 22), "<d>"},
        {"empty", "", "<d>"},
        {"only line ends", "\r\n\r\r\n\n", "<d>"},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same file.
        const QString path = env.path(QStringLiteral("bad.ini"));
        test::writeFileBytes(path, c.bytes);
        TFastIniFile ini(path);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("<d>")), QString::fromLatin1(c.value)) << c.name;
        ini.ReadSections();
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));
        // Whatever the file looked like, a second object on the saved file must find the new
        // value.
        ini.UpdateFile();
        TFastIniFile again(path);
        EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("2")) << c.name;
    }
}

TEST(FastIniFile, RefusesTextsThatWouldBreakTheFile)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("r.ini"));
    test::writeFileBytes(path, "[S]\r\nk=old\r\n");
    {
        TFastIniFile ini(path);
        // A line break in the value, '=' in the key and a line break in the section name are each
        // refused with Exception.
        EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\r\n[Evil]\r\nx=1")), Exception);
        EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("k=x"), QStringLiteral("v")), Exception);
        EXPECT_THROW(ini.WriteString(QStringLiteral("S\n"), QStringLiteral("k"), QStringLiteral("v")), Exception);
        // Refused writes leave nothing pending, so the file stays as it was.
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(test::readFileBytes(path), QByteArray("[S]\r\nk=old\r\n"));
}

TEST(FastIniFile, FailedSaveReportsAndKeepsTheOldFile)
{
    test::TempEnv env;
    const QString folder = env.path(QStringLiteral("conf"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/UserMode.INI");
    const QByteArray old("[MODE]\r\nk=old\r\n");
    test::writeFileBytes(path, old);
    {
        TFastIniFile ini(path);
        ini.WriteString(QStringLiteral("MODE"), QStringLiteral("k"), QStringLiteral("new"));
        // With the folder read-only, saving must fail with EFCreateError.
        test::ReadOnlyFolder readOnly(folder);
        EXPECT_THROW(ini.UpdateFile(), EFCreateError);
        EXPECT_TRUE(ini.Modified()); // still pending, not reported as saved
        EXPECT_EQ(test::readFileBytes(path), old);
        ini.Clear(); // nothing left to save on destruction
    }
    {
        TFastIniFile ini(path);
        ini.WriteString(QStringLiteral("MODE"), QStringLiteral("k"), QStringLiteral("a longer new value"));
        // Ignoring SIGXFSZ turns a write past the file size limit into a failed write instead of
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        limit.rlim_cur = 8; // the disk fills up after 8 bytes
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool raised = false;
        try {
            // The new text is longer than 8 bytes, so the write is cut short and must be reported
            // as EFCreateError.
            ini.UpdateFile();
        } catch (const EFCreateError&) {
            raised = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(raised);
        ini.Clear();
    }
    // Neither failure touched the old file, and no other file was left in the folder.
    EXPECT_EQ(test::readFileBytes(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("UserMode.INI")});
}

TEST(FastIniFile, ChangesMadeElsewhereMeanwhileAreKept)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("shared.ini"));
    test::writeFileBytes(path, "[S]\r\na=1\r\n");
    // first reads the file before second saves b=2 on leaving its scope.
    TFastIniFile first(path);
    EXPECT_EQ(first.ReadString(QStringLiteral("S"), QStringLiteral("a"), {}), QStringLiteral("1"));
    {
        TFastIniFile second(path);
        second.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    }
    first.WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("3"));
    // The save must keep b=2, written meanwhile, together with first's own c=3, rather than write
    // first's older copy over it.
    first.UpdateFile();
    EXPECT_EQ(test::readFileBytes(path), QByteArray("[S]\r\na=1\r\nb=2\r\nc=3\r\n"));
}

TEST(FastIniFile, LargeSectionsUseAnIndexWithTheSameResults)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("big.ini"));
    // Big gets 601 key lines and Small one. Over two sections that averages 301 lines, above the
    // threshold of 249 at which lookups use a per-section index.
    QByteArray text("[Big]\r\n");
    for (int i = 0; i < 600; ++i)
        text += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    text += "K7=duplicate\r\n[Small]\r\ns=1\r\n";
    test::writeFileBytes(path, text);
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("big"), QStringLiteral("k599"), {}), QStringLiteral("599"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("big"), QStringLiteral("K7"), {}), QStringLiteral("7")); // the first one
    ini.WriteString(QStringLiteral("Small"), QStringLiteral("t"), QStringLiteral("2")); // moves no index of Big
    // Deleting and inserting lines in Big must leave the index giving the same answers as a plain
    // search.
    ini.DeleteKey(QStringLiteral("Big"), QStringLiteral("k0"));
    ini.WriteString(QStringLiteral("Big"), QStringLiteral("new"), QStringLiteral("n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Big"), QStringLiteral("k1"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Big"), QStringLiteral("new"), {}), QStringLiteral("n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Big"), QStringLiteral("k0"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Small"), QStringLiteral("t"), {}), QStringLiteral("2"));
    // 600 keys remain after k0 went and new came; K7 repeats k7 and is not listed again.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Big")).size(), 600);
}

TEST(FastIniFile, CompareLists)
{
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(TFastIniFile::CompareLists(ab, ab), 0);
    // A longer list compares greater before any element is looked at, so {a, b} is above {z}.
    EXPECT_GT(TFastIniFile::CompareLists(ab, {QStringLiteral("z")}), 0);
    // For lists of equal size the first differing element decides.
    EXPECT_LT(TFastIniFile::CompareLists(ab, {QStringLiteral("a"), QStringLiteral("c")}), 0);
    // Elements compare with their case.
    EXPECT_NE(TFastIniFile::CompareLists(ab, {QStringLiteral("A"), QStringLiteral("b")}), 0);
}

} // namespace
