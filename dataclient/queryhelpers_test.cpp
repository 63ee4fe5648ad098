/*
 * Unit tests for the query helpers: MD5 hex digests, date range conditions, permission text,
 * mandant path normalising, the check table's once-per-pair bookkeeping, and the SQL text scanning
 * that chooses a service function and inserts fields into a select list. Most tests run a table of
 * inputs against expected strings and name the failing input in the message.
 */
#include "foundation/text/datetime.h"
#include "dataclient/checktable.h"
#include "dataclient/daterangecondition.h"
#include "wire/md5hex.h"
#include "dataclient/permissions.h"
#include "dataclient/querysqltext.h"

#include <gtest/gtest.h>

using namespace qn;

TEST(QueryHelpers, MD5HexIsTheStandardDigestInUpperCase)
{
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6"},
        // ANSI bytes: "ä" is the one byte E4, as the MD5 of that byte.
        {QStringLiteral("ä"), "C15BCC5577F9FADE4B4A3256190A59B0"},
    };
    // Each text must give exactly the uppercase hex digest listed beside it.
    for (const auto& c : cases)
        EXPECT_EQ(MD5Hex(c.text), QLatin1String(c.digest)) << c.text.toStdString();
}

TEST(QueryHelpers, DateRangeCoversTheLastDayWholeAndStopsBeforeTheNextMidnight)
{
    // Each condition has an exclusive upper bound at midnight after the last day and an inclusive
    // lower bound at midnight of the first day; the last case crosses into the next year.
    const struct {
        TDateTime from, to;
        const char* condition;
    } cases[] = {
        {EncodeDate(2026, 12, 12), EncodeDate(2026, 12, 12),
         "(DATE<'13.12.2026 00:00:00') and (DATE>='12.12.2026 00:00:00')"},
        // Times of day do not narrow the range; a week ends after its last day.
        {EncodeDateTime(2026, 12, 1, 15, 30, 0, 0), EncodeDateTime(2026, 12, 8, 9, 0, 0, 0),
         "(DATE<'09.12.2026 00:00:00') and (DATE>='01.12.2026 00:00:00')"},
        {EncodeDate(2026, 12, 31), EncodeDate(2026, 12, 31),
         "(DATE<'01.01.2027 00:00:00') and (DATE>='31.12.2026 00:00:00')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateRangeCondition(QStringLiteral("DATE"), c.from, c.to), QLatin1String(c.condition));
}

TEST(QueryHelpers, PermissionsAsTextInTheirOrder)
{
    // Flags combined out of order still come back in table order.
    EXPECT_EQ(PermissionsToText(CANRESTRUCT | CANCREATE | CANUPDATE), u"CANCREATE,CANUPDATE,CANRESTRUCT");
    EXPECT_EQ(PermissionsToText(CANUPDATE), u"CANUPDATE");
    EXPECT_EQ(PermissionsToText(CANRESTRUCT | CANCREATE), u"CANCREATE,CANRESTRUCT");
    // An empty set of rights gives an empty string, not a lone separator.
    EXPECT_EQ(PermissionsToText({}), QString());
}

TEST(QueryHelpers, MandantPaths)
{
    // The cases: empty stays empty, a lone drive letter becomes its root, a bare "ALL:" stays as
    // it is, and every other path gets exactly one trailing backslash, even one written with
    // forward slashes.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""}, {"C", "C:\\"}, {"ALL:", "ALL:"}, {"ALL:Daten", "ALL:Daten\\"}, {"ALL:Daten\\", "ALL:Daten\\"},
        {"/srv/daten", "/srv/daten\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MandantPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(QueryHelpers, CheckTableChecksEachPairOnceUntilRemoved)
{
    TCheckTable& table = TCheckTable::Instance();
    QString message;
    // An unregistered table yields no rights and a message naming it in upper case.
    EXPECT_EQ(table.Check(QStringLiteral("ALL:"), QStringLiteral("unregistered_t"), false, message), TPermissions());
    EXPECT_EQ(message, u"Kein Recht um UNREGISTERED_T zu prüfen");

    table.AddPermission(QStringLiteral("checked_t"), CANCREATE | CANUPDATE);
    // The registered name matches regardless of case, and the first check of a pair returns the
    // rights with an empty message.
    EXPECT_EQ(table.Check(QStringLiteral("ALL:x"), QStringLiteral("Checked_T"), false, message), CANCREATE | CANUPDATE);
    EXPECT_EQ(message, QString());
    // Same pair in other letter case and with the trailing "\": checked already.
    EXPECT_EQ(table.Check(QStringLiteral("all:X\\"), QStringLiteral("CHECKED_T"), false, message), TPermissions());
    EXPECT_EQ(message, u"Struktur wurde bereits geprüft");
    // Another mandant is another pair.
    EXPECT_EQ(table.Check(QStringLiteral("ALL:y"), QStringLiteral("checked_t"), false, message), CANCREATE | CANUPDATE);
    // Removing gives the rights back and lets the next check run.
    EXPECT_EQ(table.Check(QStringLiteral("ALL:x"), QStringLiteral("checked_t"), true, message), CANCREATE | CANUPDATE);
    // A second removal finds nothing to remove and returns no rights.
    EXPECT_EQ(table.Check(QStringLiteral("ALL:x"), QStringLiteral("checked_t"), true, message), TPermissions());
    EXPECT_EQ(table.Check(QStringLiteral("ALL:x"), QStringLiteral("checked_t"), false, message), CANCREATE | CANUPDATE);
}

TEST(QuerySqlText, FunctionFollowsTheFirstKeyword)
{
    // Only the first word decides, or DROP together with the word after it. Quoted text, words
    // that contain a keyword and DROP of anything but a table all fall back to LOADMESSAGE.
    const struct {
        const char* sql;
        const char* function;
    } cases[] = {
        {"SELECT * FROM t", "LOADMESSAGE"},
        {"update t set a=1", "DEFAULTSQL"},
        {"  Delete\r\n  From t where id=1", "DEFAULTSQL"},
        {"DROP   TABLE t", "DROPTABLE"},
        {"drop\r\ntable t", "DROPTABLE"},
        // Words further on do not choose the function.
        {"SELECT * FROM t WHERE note='DROP TABLE x'", "LOADMESSAGE"},
        {"SELECT name FROM drop_table_log", "LOADMESSAGE"},
        {"SELECT updated FROM t", "LOADMESSAGE"},
        {"UPDATED_VIEW", "LOADMESSAGE"},
        {"DROP INDEX t.i", "LOADMESSAGE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlFunctionName(QString::fromUtf8(c.sql)), QLatin1String(c.function)) << c.sql;
}

TEST(QuerySqlText, SelectListAndInsertionKeepTheRestOfTheText)
{
    const struct {
        const char* sql;
        QStringList names;
        const char* rewritten; // ID and __UID__ after the first item
    } cases[] = {
        {"SELECT Name FROM t WHERE Name='Müller'", {QStringLiteral("Name")},
         "SELECT Name,ID,__UID__ FROM t WHERE Name='Müller'"},
        {"select \"Name\" , Phone from t", {QStringLiteral("Name"), QStringLiteral("Phone")},
         "select \"Name\",ID,__UID__ , Phone from t"},
        // A name inside another word, a literal and a function with commas.
        {"SELECT Nickname, COALESCE(a, 'x, FROM') AS c FROM fromage", {QStringLiteral("Nickname"), QStringLiteral("COALESCE(a, 'x, FROM') AS c")},
         "SELECT Nickname,ID,__UID__, COALESCE(a, 'x, FROM') AS c FROM fromage"},
        {"SELECT * FROM t", {QStringLiteral("*")}, "SELECT *,ID,__UID__ FROM t"},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Names come back unquoted and trimmed. Each item's end stops before trailing spaces,
        // which is where the insertion lands.
        const QList<TSelectItem> items = SelectListItems(sql);
        QStringList names;
        for (const TSelectItem& item : items)
            names.append(item.name);
        EXPECT_EQ(names, c.names) << c.sql;
        // ASSERT ends the test before items.first() could be called on an empty list.
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(InsertSelectFields(sql, items.first().end, {QStringLiteral("ID"), QStringLiteral("__UID__")}),
                  QString::fromUtf8(c.rewritten));
    }
    // Text without SELECT, or a SELECT without FROM, gives no items.
    EXPECT_TRUE(SelectListItems(QStringLiteral("UPDATE t SET a=1")).isEmpty());
    EXPECT_TRUE(SelectListItems(QStringLiteral("SELECT a")).isEmpty());
}
