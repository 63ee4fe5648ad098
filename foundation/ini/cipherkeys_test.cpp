/*
 * Checks that both keys take their defaults without a key file, follow the file once it exists,
 * and treat an empty value as missing.
 */
#include "foundation/ini/cipherkeys.h"
#include "foundation/ini/rcx.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(CipherKeys, DefaultToTheOriginalKeysAndFollowTheSetting)
{
    test::TempEnv env;
    EXPECT_EQ(AccountsCipherKey(), QByteArray("52qk7701m"));
    EXPECT_EQ(PassPhraseCipherKey(), QByteArray("sapphire"));

    QFile file(env.path(QStringLiteral("config/CipherKeys.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[RCX]\r\nAccounts=site key \xe4\r\nPassPhrase=\r\n");
    file.close();
    EXPECT_EQ(AccountsCipherKey(), QByteArray("site key \xe4"));
    EXPECT_EQ(PassPhraseCipherKey(), QByteArray("sapphire")); // empty means the default

    const QByteArray secret("0211 123456");
    // Text enciphered with the key read from the file deciphers with the same bytes given
    // directly.
    EXPECT_EQ(RCxDecryptString(RCxEncryptString(secret, AccountsCipherKey()), QByteArray("site key \xe4")), secret);
}

} // namespace
