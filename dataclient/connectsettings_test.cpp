/*
 * Checks port file reading against a temporary folder, and pass phrase and address fallbacks
 * against phrases enciphered with the same RCx routine.
 */
#include "dataclient/connectsettings.h"

#include "foundation/ini/rcx.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

TEST(ConnectSettings, PortFileGivesItsFirstLine)
{
    test::TempEnv env;
    const struct {
        const char* content; // nullptr: no file
        const char* port;
    } cases[] = {{nullptr, "49263"}, {"", "49263"}, {"3000\r\n4000\r\n", "3000"}, {"\r\n3000\r\n", ""}, {"1234", "1234"}};
    for (const auto& c : cases) {
        // The file is removed before each case so a file written for an earlier case never leaks
        // into the no-file case.
        QFile::remove(env.path(QStringLiteral("Port.txt")));
        if (c.content) {
            QFile file(env.path(QStringLiteral("Port.txt")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        EXPECT_EQ(ConnectSettings::ReadServerPort(env.root()), QString::fromLatin1(c.port)) << (c.content ? c.content : "none");
    }
}

TEST(ConnectSettings, PassPhraseAndAddress)
{
    const QByteArray enciphered = RCxEncryptString("geheim", "sapphire");
    const QString phrase = ConnectSettings::kDefaultPassPhrase;
    // The first call passes the default itself, which comes back without deciphering; the next two
    // decipher under two different keys, and empty stored bytes decipher to nothing and so fall
    // back to the default.
    EXPECT_EQ(ConnectSettings::PassPhrase("hx9w", phrase, "sapphire"), u"hx9w");
    EXPECT_EQ(ConnectSettings::PassPhrase(enciphered, phrase, "sapphire"), u"geheim");
    EXPECT_EQ(ConnectSettings::PassPhrase(RCxEncryptString("geheim", "anders"), phrase, "anders"), u"geheim");
    EXPECT_EQ(ConnectSettings::PassPhrase({}, phrase, "sapphire"), u"hx9w");
    EXPECT_EQ(ConnectSettings::ServerAddress({}), u"localhost");
    EXPECT_EQ(ConnectSettings::ServerAddress(QStringLiteral("Server.Local")), u"server.local");
}
