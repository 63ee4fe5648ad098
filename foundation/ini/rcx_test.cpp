/*
 * Tests the RCx cipher in four ways: fixed vectors from an independently written model, round
 * trips over many lengths and keys, the spread of one changed byte through the feedback, and
 * in-place buffer use together with wiping of the state.
 */
#include "foundation/ini/rcx.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Made by tests/oracle/rcx/rcx_reference.py, a model written apart from this code.
TEST(RCx, MatchesTheReferenceModel)
{
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"3532716b373730316d", "30323131313233343536", "9035e3be42bfa29371cb"},
        {"7361707068697265", "68783977", "52dcfa89"},
        {"6b", "000102030405060708090a0b0c0d0e0f", "83946449df195fc0be56ab351fbb05bc"},
        {"", "616263", "abacd6"},
    };
    // Each vector is checked in both directions. The last one, with an empty key, covers the
    // schedule driven by the generator alone.
    for (const auto& v : vectors) {
        const QByteArray key = QByteArray::fromHex(v.key);
        const QByteArray plain = QByteArray::fromHex(v.plain);
        EXPECT_EQ(RCxEncryptString(plain, key).toHex(), QByteArray(v.cipher)) << v.key;
        EXPECT_EQ(RCxDecryptString(QByteArray::fromHex(v.cipher), key), plain) << v.key;
    }
}

TEST(RCx, RoundTripsArbitraryBytesOfEveryLength)
{
    // The fixed seed makes the data reproducible. Lengths run 0, 7, …, 294, and the key is the
    // first length % 13 bytes of the data, so lengths 0, 91, 182 and 273 use an empty key.
    QRandomGenerator random(4711);
    for (int length = 0; length < 300; length += 7) {
        QByteArray data(length, Qt::Uninitialized);
        for (auto& b : data)
            b = static_cast<char>(random.bounded(256));
        const QByteArray key = data.left(length % 13);
        const QByteArray cipher = RCxEncryptString(data, key);
        ASSERT_EQ(cipher.size(), data.size());
        EXPECT_EQ(RCxDecryptString(cipher, key), data) << length;
    }
}

TEST(RCx, FeedbackCarriesAChangeToEveryLaterByte)
{
    const QByteArray a("A-----------------------------");
    QByteArray b = a;
    b[0] = 'B';
    const QByteArray ca = RCxEncryptString(a, "52qk7701m");
    const QByteArray cb = RCxEncryptString(b, "52qk7701m");
    int equal = 0;
    for (qsizetype n = 0; n < ca.size(); ++n)
        equal += ca[n] == cb[n];
    EXPECT_NE(ca[0], cb[0]);
    // The plain texts differ only in their first byte; through the feedback, the cipher texts must
    // differ almost everywhere after it.
    EXPECT_LT(equal, 4); // an unchained stream would leave 29 of 30 bytes equal
}

TEST(RCx, BufferRoutinesWorkInPlaceAndClearWipesTheState)
{
    TRCxState enc;
    RCxInit(enc, "sapphire");
    QByteArray data("in place");
    // Source and destination are the same buffer, and the result must equal the one-shot helper's.
    RCxEncryptBuffer(enc, data.constData(), data.data(), data.size());
    EXPECT_EQ(data, RCxEncryptString("in place", "sapphire"));

    TRCxState dec;
    RCxInit(dec, "sapphire");
    RCxDecryptBuffer(dec, data.constData(), data.data(), data.size());
    EXPECT_EQ(data, QByteArray("in place"));

    RCxClear(dec);
    const TRCxState zero{};
    EXPECT_EQ(dec.permutation, zero.permutation);
    // After RCxClear the permutation and all three counters are zero.
    EXPECT_EQ(dec.i + dec.j + dec.feedback, 0);
}

} // namespace
