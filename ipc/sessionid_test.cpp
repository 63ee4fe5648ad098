/*
 * Checks the id form against NewId and a list of rejected texts, then plays a server process
 * handing a debug id to a client process through the debug file.
 */
#include "ipc/sessionid.h"

#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

TEST(SessionId, NewIdsHaveTheIdFormAndOthersDoNot)
{
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(SessionId::IsIdForm(SessionId::NewId()));
    EXPECT_NE(SessionId::NewId(), SessionId::NewId());
    // Rejected: empty, the debug marker, a path, too few parts, a 7-digit tail, trailing
    // characters, a letter and an 11-digit first part.
    for (const char* text : {"", "DEBUG", "../x", "1-2-3", "1-2-3-1234567", "1-2-3-12345678/", "a-2-3-12345678",
                             "1-2-3-12345678 ", "12345678901-2-3-12345678"})
        EXPECT_FALSE(SessionId::IsIdForm(QString::fromLatin1(text))) << text;
}

TEST(SessionId, DebugFileHandsTheIdFromServerToClient)
{
    test::TempEnv env;
    SessionId::ResetForTests();
    const QString made = SessionId::Get(true, QStringLiteral("DEBUG"));
    EXPECT_TRUE(SessionId::IsIdForm(made));
    EXPECT_EQ(SessionId::Get(true, QStringLiteral("other")), made); // kept once known
    ASSERT_TRUE(QFile::exists(SessionId::DebugFilePath()));
    // Neither group nor others may read the debug file.
    EXPECT_EQ(QFile::permissions(SessionId::DebugFilePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    SessionId::ResetForTests(); // the next process: a client
    EXPECT_EQ(SessionId::Get(false), made);
    EXPECT_TRUE(SessionId::IsDebugSession());
    EXPECT_FALSE(QFile::exists(SessionId::DebugFilePath()));

    SessionId::ResetForTests(); // without the file: a fresh id
    const QString fresh = SessionId::Get(false);
    EXPECT_NE(fresh, made);
    EXPECT_FALSE(SessionId::IsDebugSession());
    SessionId::ResetForTests();
}
