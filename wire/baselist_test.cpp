/*
 * Tests the list parser on hand-built bytes, the folder form of names, and loading from a
 * temporary folder. Entry and List wrap the shared test helpers that write the little-endian
 * layout.
 */
#include "wire/baselist.h"

#include "tests/support/officeinstall.h"
#include "wire/littleendian.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// A claimed size that differs from the bytes that follow lets a case write a damaged size field.
QByteArray Entry(const QByteArray& name, qint32 claimedSize = -1)
{
    return test::BaseListEntry(name, claimedSize);
}

QByteArray List(qint32 count, const QList<QByteArray>& entries)
{
    return test::BaseListBytes(count, entries);
}

} // namespace

TEST(BaseList, ReadsEntriesAndStopsAtTheFirstDamage)
{
    const QByteArray first = Entry("C:\\Office\\Daten\\M1\\[Muster GmbH]");
    const QByteArray second = Entry("D:\\M2[Zweite Firma]");
    // A 462-byte name makes an entry of exactly 501 bytes; one more byte goes over the limit.
    const QByteArray longest = Entry(QByteArray(kBaseListEntryMax - kBaseListNameOffset, 'x'));
    const QByteArray overLimit = Entry(QByteArray(kBaseListEntryMax - kBaseListNameOffset + 1, 'y'));
    // A size field of -5, followed by 50 bytes that must never be read as an entry.
    QByteArray negative;
    AppendInt32LE(negative, -5);
    const QString firstName = QStringLiteral("C:\\Office\\Daten\\M1\\[Muster GmbH]");
    const QString secondName = QStringLiteral("D:\\M2[Zweite Firma]");
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"empty file", {}, {}},
        {"count cut short", QByteArray("\x02\x00", 2), {}},
        {"no entries", List(0, {}), {}},
        {"negative count", List(-1, {first}), {}},
        {"two entries", List(2, {first, second}), {firstName, secondName}},
        {"count below the entries", List(1, {first, second}), {firstName}},
        {"count beyond the entries", List(3, {first, second}), {firstName, secondName}},
        {"size field cut short", List(2, {first, QByteArray("\x10\x00", 2)}), {firstName}},
        {"size beyond the file", List(2, {first, Entry("E:\\M3", 400)}), {firstName}},
        {"negative size", List(2, {first, negative + QByteArray(50, 'z')}), {firstName}},
        {"entry of the largest size", List(2, {longest, first}), {QString(kBaseListEntryMax - kBaseListNameOffset, u'x'), firstName}},
        {"entry over 501 bytes", List(3, {first, overLimit, second}), {firstName}},
        {"entry without a name", List(2, {Entry({}), second}), {secondName}},
        {"entry shorter than the name offset", List(2, {QByteArray("\x03\x00\x00\x00" "abc", 7), second}), {secondName}},
        {"ANSI name", List(1, {Entry("C:\\B\xfc" "ro\\[M\xfcller]")}), {QStringLiteral("C:\\Büro\\[Müller]")}},
    };
    for (const auto& c : cases) {
        // The trace names the case in any failure inside the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBaseList(c.bytes), c.expected);
    }
}

TEST(BaseList, FolderNameIsTheTextBeforeTheBracketWithATrailingBackslash)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\Office\\Daten\\M1\\[Muster GmbH]", "C:\\Office\\Daten\\M1\\"},
        {"C:\\Office\\Daten\\M1[Muster GmbH]", "C:\\Office\\Daten\\M1\\"},
        {"C:\\Office\\M2", "C:\\Office\\M2\\"},
        {"/srv/office/m3/[Dritte]", "/srv/office/m3/"},
        {"C:\\A[b]\\[c]", "C:\\A\\"},
        {"[nur Name]", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseListFolderName(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
}

TEST(BaseList, LoadAddsTheEntriesOfTheFolderAsNamesOrFolders)
{
    test::TempEnv env;
    const QString folder = env.path(QStringLiteral("office"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/BASE.LST"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written to a folder given without a trailing separator; the second load passes one with "/",
    // and both must find the file.
    file.write(List(2, {Entry("C:\\Office\\M1\\[Muster GmbH]"), Entry("C:\\Office\\M2[Zweite]")}));
    file.close();

    // The load appends, so "before" stays first.
    QStringList list {QStringLiteral("before")};
    LoadBaseList(list, true, folder);
    EXPECT_EQ(list, (QStringList {QStringLiteral("before"), QStringLiteral("C:\\Office\\M1\\"), QStringLiteral("C:\\Office\\M2\\")}));
    QStringList names;
    LoadBaseList(names, false, folder + u'/');
    EXPECT_EQ(names, (QStringList {QStringLiteral("C:\\Office\\M1\\[Muster GmbH]"), QStringLiteral("C:\\Office\\M2[Zweite]")}));
    QStringList none;
    // A folder with no file leaves the list empty.
    LoadBaseList(none, true, env.path(QStringLiteral("elsewhere")));
    EXPECT_TRUE(none.isEmpty());
}
