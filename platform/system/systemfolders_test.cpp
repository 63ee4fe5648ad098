/*
 * Each test starts from a test::TempEnv and then points variables such as QN_RUNTIME_DIR elsewhere
 * with qputenv before asking SystemFolders. The runtime folder tests cover several behaviours:
 * creation with mode 0700, closing a folder opened to others, refusal of a link, a plain file or a
 * foreign owner with its German reason, and the per-thread kept path following variable changes.
 * One test looks the folder up from a destructor running at a thread's end. Other tests read a
 * name=value registry file and fall back to the XDG defaults.
 */
#include "platform/system/systemfolders.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qn;

// Only the permission bits are kept, so a folder made private compares equal to 0700 whatever
// file-type bits st_mode also holds.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// The documents and config folders are expected exactly as TempEnv's paths, since fromEnv only
// cleans the variable's value.
TEST(SystemFolders, FollowTheEnvironmentAndStayPrivate)
{
    test::TempEnv env;
    EXPECT_EQ(SystemFolders::commonDocuments(), env.path(QStringLiteral("documents")));
    EXPECT_EQ(SystemFolders::configDir(), env.path(QStringLiteral("config")));

    // The folder does not exist yet, so runtimeDir has to create it, including its missing parent
    // "fresh".
    const QString fresh = env.path(QStringLiteral("fresh/runtime"));
    qputenv("QN_RUNTIME_DIR", QFile::encodeName(fresh));
    EXPECT_EQ(SystemFolders::runtimeDir(), fresh);
    EXPECT_EQ(modeOf(fresh), 0700u);

    // A folder opened to others is closed again before use.
    ::chmod(QFile::encodeName(fresh).constData(), 0777);
    // The folder is still accepted because privateFolderProblem sees group or other bits set and
    // chmods it back to 0700 before returning.
    EXPECT_EQ(SystemFolders::runtimeDir(), fresh);
    EXPECT_EQ(modeOf(fresh), 0700u);
}

// The first lookup uses the runtime folder TempEnv's environment names. Names that are empty,
// equal "..", or hold a slash get an empty path, because runtimePathIn checks them before joining.
TEST(SystemFolders, RuntimePathRefusesNamesThatLeaveTheFolder)
{
    test::TempEnv env;
    const QString dir = env.path(QStringLiteral("runtime"));
    EXPECT_EQ(SystemFolders::runtimePath(QStringLiteral("LU-MO-GLOBALPIPESERVER")),
              dir + QStringLiteral("/LU-MO-GLOBALPIPESERVER"));
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b")})
        EXPECT_TRUE(SystemFolders::runtimePath(bad).isEmpty()) << bad.toStdString();
}

TEST(SystemFolders, RefusedRuntimeFolderSaysWhy)
{
    test::TempEnv env;
    // The runtime folder TempEnv's environment names must already be usable, or every later
    // refusal check would prove nothing.
    EXPECT_TRUE(SystemFolders::runtimeDirProblem().isEmpty());

    const QString link = env.path(QStringLiteral("link"));
    // lstat sees the link itself, so it is refused even though its target is a private folder of
    // this user.
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("runtime")), link));
    qputenv("QN_RUNTIME_DIR", QFile::encodeName(link));
    EXPECT_TRUE(SystemFolders::runtimeDir().isEmpty());
    EXPECT_TRUE(SystemFolders::runtimeDirProblem().contains(QStringLiteral("symbolischer Verweis")));

    const QString file = env.path(QStringLiteral("plain"));
    QFile(file).open(QIODevice::WriteOnly);
    qputenv("QN_RUNTIME_DIR", QFile::encodeName(file));
    EXPECT_TRUE(SystemFolders::runtimeDir().isEmpty());
    // Matched as the whole text because it carries no uid or other varying part.
    EXPECT_EQ(SystemFolders::runtimeDirProblem(), file + QStringLiteral(" ist kein Ordner."));

    const QString foreign = env.path(QStringLiteral("foreign"));
    QDir().mkpath(foreign);
    // Handing a folder to another uid needs root. GTEST_SKIP returns from the test, so the
    // foreign-owner check runs only where chown succeeds.
    if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot give a folder to another user here (not root)";
    qputenv("QN_RUNTIME_DIR", QFile::encodeName(foreign));
    EXPECT_TRUE(SystemFolders::runtimeDir().isEmpty());
    EXPECT_TRUE(SystemFolders::runtimeDirProblem().contains(QStringLiteral("gehört einem anderen Benutzer")));
}

// Lookups one after another on one thread: each sees the variables and the folder as they
// are at that moment.
TEST(SystemFolders, EachLookupFollowsTheVariablesAndTheFolderAsTheyAreNow)
{
    // The steps share one thread's kept folder and run in order, so each builds on the last. "own
    // folder with a trailing separator" gives b because cleanPath drops the slash. With y still
    // set, "own folder again" shows QN_RUNTIME_DIR wins over XDG_RUNTIME_DIR. "became a link"
    // leaves both variables as they were, so the kept path is reused, yet the folder is still
    // refused. After the link is removed, the next lookup makes a anew with 0700.
    test::TempEnv env;
    const QString a = env.path(QStringLiteral("a"));
    const QString b = env.path(QStringLiteral("b"));
    const QString x = env.path(QStringLiteral("x"));
    const QString y = env.path(QStringLiteral("y"));
    const QByteArray aNative = QFile::encodeName(a);
    // XDG_RUNTIME_DIR is saved here, since the steps set and unset it, and put back after the
    // loop.
    const bool xdgWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray xdgBefore = qgetenv("XDG_RUNTIME_DIR");
    struct Step {
        const char* what;
        QString own; // QN_RUNTIME_DIR, unset when empty
        QString xdg; // XDG_RUNTIME_DIR, unset when empty
        std::function<void()> before;
        QString expected;
    };
    const Step steps[] = {
        {"own folder", a, {}, {}, a},
        {"own folder changed", b, {}, {}, b},
        {"own folder with a trailing separator", b + u'/', {}, {}, b},
        {"own variable unset", {}, x, {}, x + QStringLiteral("/qn")},
        {"XDG folder changed", {}, y, {}, y + QStringLiteral("/qn")},
        {"own folder again", a, y, {}, a},
        {"own folder became a link", a, y,
         [&] { ::rmdir(aNative.constData()); (void)!::symlink(QFile::encodeName(b).constData(), aNative.constData()); },
         QString()},
        {"own folder is a folder again", a, y, [&] { ::unlink(aNative.constData()); }, a},
        {"own folder opened to others", a, y, [&] { ::chmod(aNative.constData(), 0755); }, a},
    };
    for (const Step& step : steps) {
        // An empty value unsets the variable, so runtimeFolder falls back to XDG_RUNTIME_DIR +
        // "/qn" or the per-user /tmp folder.
        for (const auto& [name, value] : {std::pair {"QN_RUNTIME_DIR", step.own}, std::pair {"XDG_RUNTIME_DIR", step.xdg}}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, QFile::encodeName(value));
        }
        if (step.before)
            step.before();
        EXPECT_EQ(SystemFolders::runtimeDir(), step.expected) << step.what;
        if (!step.expected.isEmpty()) {
            // Only an accepted folder is checked for its mode; a refused one returns no path to
            // check.
            EXPECT_EQ(modeOf(step.expected), 0700u) << step.what;
        }
    }
    if (xdgWasSet)
        qputenv("XDG_RUNTIME_DIR", xdgBefore);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

// A thread's objects of thread storage end in the reverse order of their making (and the main
// thread's before the static objects): one made before the thread's first lookup ends after
// the folder the thread keeps, and may still look the folder up in its destructor.
TEST(SystemFolders, LookupFromADestructorAtTheThreadsEnd)
{
    // TLate is made before the thread's first lookup, so its destructor runs after the thread's
    // kept folder has ended and keptFolderEnded is set. runtimeFolder then builds the path
    // straight from the variables each time.
    test::TempEnv env;
    const QString first = env.path(QStringLiteral("runtime"));
    const QString second = env.path(QStringLiteral("second"));
    QString seenFirst;
    QString seenSecond;
    std::thread([&] {
        struct TLate {
            QString* first = nullptr;
            QString* second = nullptr;
            QByteArray secondNative;
            ~TLate()
            {
                *first = SystemFolders::runtimeDir();
                // Changing the variable inside the destructor shows that the path is read anew at
                // that point, giving second rather than first.
                qputenv("QN_RUNTIME_DIR", secondNative);
                *second = SystemFolders::runtimeDir();
            }
        };
        // A function-local thread_local is constructed here, before runtimeDir makes its own on
        // the next line.
        thread_local TLate late;
        late.first = &seenFirst;
        late.second = &seenSecond;
        late.secondNative = QFile::encodeName(second);
        EXPECT_EQ(SystemFolders::runtimeDir(), first);
    }).join();
    EXPECT_EQ(seenFirst, first);
    EXPECT_EQ(seenSecond, second);
}

// The comment line has no '=', so indexOf gives -1 and it is skipped. Key and value are trimmed
// and the key is compared case-insensitively, so "installlocation" finds "InstallLocation =
// /opt/office" and gets "/opt/office".
TEST(SystemFolders, RegistryValuesComeFromTheNameValueFile)
{
    test::TempEnv env;
    QFile file(qEnvironmentVariable("QN_REGISTRY"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# install folders\nInstallLocation = /opt/office\nOther=1\n");
    file.close();
    EXPECT_EQ(SystemFolders::registryValue(QStringLiteral("installlocation")), QStringLiteral("/opt/office"));
    EXPECT_TRUE(SystemFolders::registryValue(QStringLiteral("Missing")).isEmpty());
}

} // namespace

namespace {

// With the own variables unset, XDG_DATA_HOME is used as it stands, while XDG_RUNTIME_DIR gets
// "/qn" appended; for example xdgrun becomes xdgrun/qn.
TEST(SystemFolders, UnsetVariablesFallBackToPerUserDefaults)
{
    qn::test::TempEnv env;
    qunsetenv("QN_COMMON_DOCUMENTS");
    qunsetenv("QN_RUNTIME_DIR");
    qputenv("XDG_DATA_HOME", QFile::encodeName(env.path(QStringLiteral("xdgdata"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(env.path(QStringLiteral("xdgrun"))));
    EXPECT_EQ(qn::SystemFolders::commonDocuments(), env.path(QStringLiteral("xdgdata")));
    EXPECT_EQ(qn::SystemFolders::runtimeDir(), env.path(QStringLiteral("xdgrun/qn")));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
