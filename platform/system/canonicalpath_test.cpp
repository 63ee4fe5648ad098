/*
 * Checks CanonicalPath and PlaceOfDescriptor on a temporary tree holding folders, relative and
 * absolute links, a chain of links, a dangling link and a two-link loop.
 */
#include "platform/system/canonicalpath.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace qn;

TEST(CanonicalPath, GivesThePlaceWithoutLinksOrNothingForWhatNamesNothing)
{
    test::TempEnv env;
    const QString base = QFileInfo(env.root()).canonicalFilePath(); // the temp folder may lie behind a link
    QDir().mkpath(env.path(u"real/sub"_qs));
    // A real name ending in " (deleted)" sends CanonicalPath to its realpath fallback, which still
    // returns the name unchanged.
    QDir().mkpath(env.path(u"real/gone (deleted)"_qs));
    QFile file(env.path(u"real/sub/file.txt"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(u"real/sub"_qs, env.path(u"tofolder"_qs)));
    ASSERT_TRUE(QFile::link(u"tofolder"_qs, env.path(u"chain"_qs)));
    ASSERT_TRUE(QFile::link(env.path(u"real/sub/file.txt"_qs), env.path(u"tofile"_qs)));
    ASSERT_TRUE(QFile::link(env.path(u"nowhere"_qs), env.path(u"dangling"_qs)));
    // loopA and loopB point at each other, so open fails with ELOOP, which is not a fallback
    // error, and the path names nothing.
    ASSERT_TRUE(QFile::link(u"loopB"_qs, env.path(u"loopA"_qs)));
    ASSERT_TRUE(QFile::link(u"loopA"_qs, env.path(u"loopB"_qs)));

    // The table covers dot parts and doubled separators, ".." after a link, which climbs from the
    // link's target (tofolder/.. is real), and paths through a missing folder, a dangling link or
    // a file, all naming nothing.
    const struct {
        const char* path; // below the temp folder
        const char* canonical; // below the canonical temp folder; null: names nothing
    } cases[] = {
        {"real/sub", "real/sub"},
        {"real/sub/file.txt", "real/sub/file.txt"},
        {"real/./sub//", "real/sub"},
        {"real/sub/../sub/file.txt", "real/sub/file.txt"},
        {"tofolder", "real/sub"},
        {"chain", "real/sub"},
        {"chain/file.txt", "real/sub/file.txt"},
        {"tofolder/..", "real"},
        {"tofile", "real/sub/file.txt"},
        {"real/gone (deleted)", "real/gone (deleted)"},
        {"real/none", nullptr},
        {"real/none/..", nullptr},
        {"dangling", nullptr},
        {"dangling/x", nullptr},
        {"loopA", nullptr},
        {"real/sub/file.txt/x", nullptr},
        {"tofile/x", nullptr},
    };
    for (const auto& c : cases) {
        const QString expected = c.canonical ? base + u'/' + QString::fromLatin1(c.canonical) : QString();
        EXPECT_EQ(CanonicalPath(env.path(QString::fromLatin1(c.path))), expected) << c.path;
    }
    EXPECT_EQ(CanonicalPath(u"/"_qs), u"/"_qs);
    EXPECT_EQ(CanonicalPath(QString()), QString());
    // A NUL inside the path would cut the native string short, so CanonicalPath refuses it instead
    // of resolving real.
    EXPECT_EQ(CanonicalPath(env.path(u"real"_qs) + QChar(0) + u"/sub"_qs), QString());
}

TEST(CanonicalPath, AnOpenFolderIsFoundWhereItWasMovedAndMarkedWhenRemoved)
{
    test::TempEnv env;
    const QString base = QFileInfo(env.root()).canonicalFilePath();
    QDir().mkpath(env.path(u"first"_qs));
    // An O_PATH descriptor holds the folder itself, so PlaceOfDescriptor follows it through the
    // rename and marks its removal with the kernel's suffix.
    const int fd = ::open(QFile::encodeName(env.path(u"first"_qs)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PlaceOfDescriptor(fd), base + u"/first"_qs);
    ASSERT_TRUE(QDir().rename(env.path(u"first"_qs), env.path(u"second"_qs)));
    EXPECT_EQ(PlaceOfDescriptor(fd), base + u"/second"_qs);
    ASSERT_TRUE(QDir().rmdir(env.path(u"second"_qs)));
    EXPECT_EQ(PlaceOfDescriptor(fd), base + u"/second (deleted)"_qs);
    ::close(fd);
    // Once closed, the descriptor has no /proc link, so readlink fails and the result is empty.
    EXPECT_EQ(PlaceOfDescriptor(fd), QString());
}

} // namespace
