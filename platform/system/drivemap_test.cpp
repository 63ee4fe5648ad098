/*
 * Checks DriveMap against a Wine prefix built in a temporary folder, where dosdevices holds a c:
 * link to an existing drive folder and an e: link to nothing.
 */
#include "platform/system/drivemap.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct DriveMapTest : ::testing::Test {
    test::TempEnv env;
    QString drive = env.path(u"wine/drive_c"_qs);

    DriveMapTest()
    {
        QDir().mkpath(drive + u"/Office/M1"_qs);
        QDir().mkpath(env.path(u"wine/dosdevices"_qs));
        // The target is relative to dosdevices, so c: resolves to wine/drive_c.
        QFile::link(u"../drive_c"_qs, env.path(u"wine/dosdevices/c:"_qs));
        // e: exists but leads nowhere, so its canonical path is empty and E: is refused like the
        // unlinked D:.
        QFile::link(env.path(u"nowhere"_qs), env.path(u"wine/dosdevices/e:"_qs));
    }
};

TEST_F(DriveMapTest, DrivePathsBecomeTheFoldersTheirDrivesAreLinkedTo)
{
    const struct {
        QString path;
        QString native;       // empty: refused
        const char* reason;
    } cases[] = {
        {u"C:\\Office\\M1\\"_qs, drive + u"/Office/M1/"_qs, ""},
        {u"c:\\OFFICE\\m1"_qs, drive + u"/Office/M1"_qs, ""}, // found without regard to case
        {u"C:/Office/Neu/Adressen.txt"_qs, drive + u"/Office/Neu/Adressen.txt"_qs, ""},
        {u"C:\\"_qs, drive + u"/"_qs, ""},
        {u"D:\\Office\\"_qs, {}, "drive D: has no folder"},
        {u"E:\\Office\\"_qs, {}, "drive E: has no folder"}, // a link that leads nowhere
        {u"C:\\Office\\..\\..\\etc\\"_qs, {}, "the path leaves its drive"},
        {u"\\\\server\\share\\M1\\"_qs, {}, "no drive letter"},
        {u"/srv/office/"_qs, {}, "no drive letter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString reason;
        EXPECT_EQ(DriveMap::ToNative(c.path, &reason), c.native);
        // A reason is checked as a prefix, since the drive message goes on with the link path; an
        // accepted path must leave reason empty.
        if (*c.reason) {
            EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason))) << reason.toStdString();
        } else {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        }
        // IsDrivePath fails only for the no-drive cases: paths refused for a missing folder or
        // ".." still count as drive paths.
        EXPECT_EQ(DriveMap::IsDrivePath(c.path), !QString::fromUtf8(c.reason).startsWith(u"no drive"_qs));
    }
}

TEST_F(DriveMapTest, APathThatCannotBeMappedIsLoggedOnce)
{
    // Static, so the capture-free lambda can reach it and still convert to QtMessageHandler.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    // Three rounds each: the unmapped D: path warns only the first time, and the mapped C: path
    // never warns.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(DriveMap::ToNativeLogged(u"D:\\Kanzlei\\"_qs).isEmpty());
        EXPECT_EQ(DriveMap::ToNativeLogged(u"C:\\Office\\M1\\"_qs), drive + u"/Office/M1/"_qs);
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"D:\\Kanzlei\\"_qs) && warnings[0].contains(u"has no folder"_qs))
        << warnings[0].toStdString();
}

} // namespace
