/*
 * Tests the shortcut helpers in three steps. Table-driven cases check the Exec quoting rules and
 * how the shortcut's arguments come from the program's first three. A shortcut is then really
 * written into a temporary desktop folder and read back, and a write into a read-only folder must
 * fail with the German message.
 */
#include "phonedesk/desktopshortcut.h"

#include "tests/support/readonlyfolder.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(DesktopShortcut, QuotesExecArgumentsByTheDesktopEntryRules)
{
    // The expected strings are C++ literals, so each "\\\\" in the source is two backslashes in
    // the text. The first escapes the character for the Exec rules, the second comes from the
    // file's own string escape.
    const struct {
        QString argument;
        QString quoted;
    } cases[] = {
        {u"/opt/qn/phonedesk"_qs, u"/opt/qn/phonedesk"_qs},
        {u"/opt/my qn/phonedesk"_qs, u"\"/opt/my qn/phonedesk\""_qs},
        {u"/opt/a$b/x"_qs, u"\"/opt/a\\\\$b/x\""_qs},
        {u"/opt/100%/x"_qs, u"/opt/100%%/x"_qs},
        {u"/opt/\"q\"/x"_qs, u"\"/opt/\\\\\"q\\\\\"/x\""_qs},
        {u"/opt/back\\slash"_qs, u"\"/opt/back\\\\\\\\slash\""_qs},
        {{}, u"\"\""_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted) << c.argument.toStdString();
}

TEST(DesktopShortcut, ArgumentsComeFromTheProgramsFirstThree)
{
    // A relative first argument is resolved against the process's current folder, so the expected
    // path is built from it.
    const QString here = QDir::currentPath();
    const struct {
        QStringList programArguments;
        QStringList shortcut;
    } cases[] = {
        {{}, {}},
        {{QString(), u"x"_qs}, {}},
        {{u"/srv/ablage"_qs}, {u"/srv/ablage/"_qs}},
        {{u"/srv/ablage/"_qs, u"Meier"_qs, u"Berlin"_qs, u"vierte"_qs}, {u"/srv/ablage/"_qs, u"Meier"_qs, u"Berlin"_qs}},
        {{u"ablage"_qs, u"Max Meier"_qs, u"\"Berlin Mitte\""_qs}, {here + u"/ablage/"_qs, u"Max"_qs, u"Meier"_qs, u"Berlin Mitte"_qs}},
        {{u"/srv/a/../b"_qs, QString(), u"drei"_qs}, {u"/srv/b/"_qs, u"drei"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutArguments(c.programArguments), c.shortcut) << c.programArguments.join(u'|').toStdString();
}

TEST(DesktopShortcut, WritesAnExecutableEntryAndReportsAReadOnlyFolder)
{
    test::TempEnv env;
    const QString desktop = env.path(u"Desktop"_qs);
    ASSERT_TRUE(QDir().mkpath(desktop));
    // The override is checked and unset again at once; the writes below pass the folder
    // explicitly, so they do not depend on the environment.
    qputenv("QN_DESKTOP_DIR", desktop.toUtf8());
    EXPECT_EQ(DesktopFolder(), desktop);
    qunsetenv("QN_DESKTOP_DIR");

    QString error;
    ASSERT_TRUE(CreateDesktopShortcut(u"/opt/my qn/phonedesk"_qs, {u"/srv/ablage/"_qs, u"Max Meier"_qs}, u"\"QN-Tapi \""_qs,
                                      &error, desktop))
        << error.toStdString();
    QFile file(desktop + u"/QN-Tapi.desktop"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    // Only the words with a blank get quoted; "/srv/ablage/" has no reserved character and stays
    // bare.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my qn/phonedesk\" /srv/ablage/ \"Max Meier\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nName=QN-Tapi\n"));
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ExeOwner));
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ExeOther));
    // Write for others must be absent: the entry gets mode 0755, not world-writable.
    EXPECT_FALSE(file.permissions().testFlag(QFileDevice::WriteOther));

    const QString locked = env.path(u"locked"_qs);
    ASSERT_TRUE(QDir().mkpath(locked));
    test::ReadOnlyFolder readOnly(locked);
    // With no arguments the Exec line is just the program, so the failure can only come from
    // writing into the locked folder.
    EXPECT_FALSE(CreateDesktopShortcut(u"/opt/qn/phonedesk"_qs, {}, u"QN-Tapi"_qs, &error, locked));
    EXPECT_TRUE(error.startsWith(u"Die Verknüpfung konnte nicht erzeugt werden"_qs)) << error.toStdString();
}

} // namespace
