/*
 * Checks TServerLog's line limit and the owner-only permissions of the saved file, for an old file
 * just over the limit, one exactly at it, and no file at all.
 */
#include "datagate/services/serverlog.h"

#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

TEST(ServerLog, KeepsUpToTheLimitAndIsPrivate)
{
    const struct {
        int lines;
        int keptAfterOneMore;
    } cases[] = {{10001, 1}, {10000, 10001}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        test::TempEnv env;
        TServerLog::ResetForTests();
        if (c.lines > 0) {
            QFile file(TServerLog::FilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < c.lines; ++i)
                file.write("01.01.2026 10:00:00=alt\r\n");
        }
        EXPECT_FALSE(TServerLog::Enabled());
        TServerLog::Log(QStringLiteral("vorher")); // not switched on: nothing kept
        TServerLog::Enable();
        TServerLog::Log(QStringLiteral("SELECT *\r\nFROM Adressen"));
        ASSERT_TRUE(TServerLog::Save());
        QFile file(TServerLog::FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Splitting on LF leaves an empty element after the last CR LF, hence the minus one.
        EXPECT_EQ(lines.size() - 1, c.keptAfterOneMore);
        EXPECT_TRUE(lines[lines.size() - 2].endsWith("=SELECT * FROM Adressen\r")) << lines[lines.size() - 2].constData();
        // No permission bits may remain besides owner and user read and write.
        EXPECT_EQ(QFile::permissions(TServerLog::FilePath()) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser), 0);
        TServerLog::ResetForTests();
    }
}
