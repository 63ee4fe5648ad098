/*
 * Checks the check value against fixed vectors and the datagram layout. It then runs the parser
 * over a table of accepted and rejected datagrams and compares the name and port of each accepted
 * one.
 */
#include "dataclient/discovery/discoveryanswer.h"

#include <gtest/gtest.h>

using namespace qn;

TEST(DiscoveryAnswer, CheckValueVectors)
{
    // For "a,1", the bytes 61, 2C and 31 sum to BE and XOR to 7C, hence 0xBE7C; the empty payload
    // gives 0.
    const struct {
        QByteArray payload;
        quint32 value;
    } cases[] = {
        {"", 0},
        {"a,1", 0xBE7C},
        {"server1,49263", 0xFC22},
        {QByteArray("\xFF\xFF\x02", 3), 0x0002}, // the sum wraps at 256
    };
    // The payload's hex is printed on failure so the failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(DiscoveryCheckValue(c.payload), c.value) << c.payload.toHex().constData();
    // Stored little-endian before the payload.
    EXPECT_EQ(DiscoveryAnswerDatagram("a,1"), QByteArray("\x7C\xBE\x00\x00" "a,1", 7));
}

TEST(DiscoveryAnswer, ParseAcceptsOnlyHostAndPort)
{
    // Two labels of the 63-character maximum joined by a dot make 127 characters, within the 253
    // limit, so this name must pass.
    const QByteArray longName = QByteArray(63, 'a') + '.' + QByteArray(63, 'b');
    // Rows built by hand bypass DiscoveryAnswerDatagram to try a wrong check value and short
    // lengths. "a,80" plus 505 zero bytes plus the 4-byte header makes 513 bytes, one over the
    // maximum.
    const struct {
        QByteArray datagram;
        const char* name; // nullptr: dropped
        const char* port;
    } cases[] = {
        {DiscoveryAnswerDatagram("server1,49263"), "server1", "49263"},
        {DiscoveryAnswerDatagram("10.0.0.7,1"), "10.0.0.7", "1"},
        {DiscoveryAnswerDatagram("srv-a.office.lan,65535"), "srv-a.office.lan", "65535"},
        {DiscoveryAnswerDatagram(QByteArray(longName + ",80")), longName.constData(), "80"},
        {DiscoveryAnswerDatagram("49263"), nullptr, nullptr},              // no comma: no name
        {DiscoveryAnswerDatagram("a,80,81"), nullptr, nullptr},            // several commas
        {DiscoveryAnswerDatagram("a,0"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("a,70000"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("a,+80"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("a, 80"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("a,"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("<b>x</b>,80"), nullptr, nullptr},        // markup
        {DiscoveryAnswerDatagram("a<>b,80"), nullptr, nullptr},            // splits the stored list
        {DiscoveryAnswerDatagram("a\r\nb,80"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("-a,80"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("a..b,80"), nullptr, nullptr},
        {DiscoveryAnswerDatagram("s\xE4rver,80"), nullptr, nullptr},
        {DiscoveryAnswerDatagram(QByteArray(QByteArray(64, 'a') + ",80")), nullptr, nullptr}, // label too long
        {DiscoveryAnswerDatagram(",80"), nullptr, nullptr},
        {QByteArray("\x7C\xBE\x00\x00" "a,2", 7), nullptr, nullptr},       // wrong check value
        {QByteArray("\x61\x00\x00\x00" "a", 5), nullptr, nullptr},         // 5 bytes, no port
        {DiscoveryAnswerDatagram(""), nullptr, nullptr},                   // 4 bytes
        {QByteArray("abc"), nullptr, nullptr},                             // shorter than the check value
        {DiscoveryAnswerDatagram(QByteArray(QByteArray(254, 'a') + ",80")), nullptr, nullptr},
        {DiscoveryAnswerDatagram(QByteArray("a,80" + QByteArray(505, '\0'))), nullptr, nullptr},       // 513 bytes
    };
    for (const auto& c : cases) {
        const auto answer = ParseDiscoveryAnswer(c.datagram);
        // Only the first 40 bytes are shown, since some datagrams run past 500 bytes.
        const QByteArray shown = c.datagram.left(40).toHex();
        if (!c.name) {
            EXPECT_FALSE(answer.has_value()) << shown.constData();
            continue;
        }
        // ASSERT ends the test here, so the dereferences below never reach an empty optional.
        ASSERT_TRUE(answer.has_value()) << shown.constData();
        // The accepted names are plain ASCII, where Latin-1 and Windows-1252 decode alike.
        EXPECT_EQ(answer->name, QString::fromLatin1(c.name));
        EXPECT_EQ(answer->port, QString::fromLatin1(c.port));
    }
}
