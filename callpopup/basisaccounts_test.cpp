/*
 * Tests the account table and the message structure file against files written into a temporary
 * environment. The first test writes four rows and checks decoding, the first-match rule for
 * repeated names and the A-to-Z-only case fold. The second shows that a read failing part way
 * keeps the loaded table and that a missing file empties it. The third checks that the structure
 * file is optional and that only the exact name "ID" becomes an integer field.
 */
#include "callpopup/basisaccounts.h"
#include "callpopup/messagestructure.h"
#include "tests/support/tempenv.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

namespace {

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives its bytes, then fails the read.
class TornDevice : public QBuffer {
public:
    using QBuffer::QBuffer;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once 10 bytes have been handed out, every further read fails with -1, so ReadWhole meets
        // an error in the middle of the data rather than its end.
        if (pos() >= 10)
            return -1;
        // Each read stops at offset 10. With ReadWhole's 64 KiB request, the first read yields 10
        // bytes and the second fails.
        return QBuffer::readData(data, qMin<qint64>(maxSize, 10 - pos()));
    }
};

} // namespace

TEST(BasisAccounts, ReadsRowsAndFindsTheFirstByName)
{
    test::TempEnv env;
    EXPECT_TRUE(TBasisAccounts::FileName().startsWith(env.root()));
    EXPECT_TRUE(TBasisAccounts::FileName().endsWith(u"/QN-ClientRoot/helper/BasisAccounts.txt"));
    WriteFile(TBasisAccounts::FileName(),
              "0,ding.wav,\"a%nb\",MiXed\r\n1,first.wav,t1,Dup\r\n1,second.wav,t2,dup\r\n\"1\",x,y,\xC4rger,extra\r\n");
    TBasisAccounts accounts;
    ASSERT_TRUE(accounts.Load());
    EXPECT_EQ(accounts.Count(), 4);

    const TBasisACC* mixed = accounts.FindAccount(u"MIXED"_qs);
    ASSERT_NE(mixed, nullptr);
    EXPECT_FALSE(mixed->Signal);
    EXPECT_EQ(mixed->Template, u"a\nb"_qs);
    // "Dup" and "dup" fold to the same name, so the earlier row in the file wins.
    EXPECT_EQ(accounts.FindAccount(u"DUP"_qs)->WaveFile, u"first.wav"_qs);
    EXPECT_TRUE(accounts.FindAccount(u"\u00C4rger"_qs)->Signal);
    EXPECT_EQ(accounts.FindAccount(u"\u00E4rger"_qs), nullptr); // only a to z fold
    EXPECT_EQ(accounts.FindAccount(u"nobody"_qs), nullptr);
}

TEST(BasisAccounts, AFailedReloadKeepsTheOldTable)
{
    test::TempEnv env;
    TBasisAccounts accounts;
    QBuffer good;
    good.setData("1,a.wav,t,alt\r\n");
    good.open(QIODevice::ReadOnly);
    ASSERT_TRUE(accounts.Load(good));

    TornDevice torn;
    torn.setData("1,b.wav,t,neu\r\n1,c.wav,t,mehr\r\n");
    torn.open(QIODevice::ReadOnly);
    // Only 10 bytes arrive before the failure, and Load returns false without touching the table
    // that holds "alt".
    EXPECT_FALSE(accounts.Load(torn));
    EXPECT_EQ(accounts.Count(), 1);
    EXPECT_NE(accounts.FindAccount(u"alt"_qs), nullptr);

    // A missing file is an empty table.
    EXPECT_TRUE(accounts.Load(env.path(u"none.txt"_qs)));
    EXPECT_EQ(accounts.Count(), 0);
}

TEST(MessageStructure, IdIsAlwaysAnIntegerAndTheFileIsOptional)
{
    test::TempEnv env;
    // No structure file has been written yet, so there is no result at all rather than an empty
    // list.
    EXPECT_FALSE(LoadMessageTableStructure().has_value());
    WriteFile(MessageStructureFileName(), "\"ID\",\"1\",\"20\"\r\nid,1,20\r\nMSGFROM,1,100\r\n");
    const std::optional<QList<TFieldDef>> fields = LoadMessageTableStructure();
    ASSERT_TRUE(fields.has_value());
    const QList<TFieldDef> expected = {{u"ID"_qs, ftInteger, 20}, {u"id"_qs, ftString, 20}, {u"MSGFROM"_qs, ftString, 100}};
    EXPECT_EQ(*fields, expected);
}
