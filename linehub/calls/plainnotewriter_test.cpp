/*
 * Checks that every note WritePlainNote writes is byte for byte the note WriteNoteWithGMime writes
 * for the same parts. It also checks that PlainNoteHeader gives what ParseEmlHeader reads back.
 * Each table case starts from CallParts and applies one change, and its flag says whether direct
 * writing must succeed. A third test feeds random HTML bodies through both writers.
 */
#include "linehub/calls/plainnotewriter.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/gmimenotewriter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>

#include <functional>
#include <vector>

namespace qn {
namespace {

TCallNoteParts CallParts()
{
    TCallNoteParts parts;
    parts.from = "030123456";
    parts.to = "0711 99";
    parts.subject = "Anruf";
    // Built in local time, the same time zone DateText formats in.
    parts.date = QDateTime(QDate(2026, 12, 14), QTime(18, 40, 12)).toSecsSinceEpoch();
    parts.messageId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    // The order matters: AccountName changes index 4 and the creation-time case changes index 0.
    parts.ownLines = {{"X-LU.MO-FILECREATION", "14.12.2026 18:40:12"}, {"X-LU.MO-USER", "anna"},
                      {"X-LU.MO-COMPUTER", "buero-pc"},     {"X-LU.MO-MESSAGETYP", "Voice"},
                      {"X-LU.MO-ACCOUNTNAME", "Fritz!Box Zentrale"},
                      {"X-LU.MO-UID", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"}};
    parts.html = R"(<FONT  color="#000099FF" size="20" face="Tahoma"><B>[NAME]</FONT><BR></B>)"
                 R"(<FONT  color="#000099FF" size="10" face="Tahoma"><IND x="20"><b>030123456</b>)";
    parts.boundary = "=-lT1uiRS5xtpBfHtHy5o0";
    return parts;
}

std::function<void(TCallNoteParts&)> Html(const QByteArray& html)
{
    return [html](TCallNoteParts& parts) { parts.html = html; };
}

std::function<void(TCallNoteParts&)> AccountName(const QByteArray& name)
{
    // Index 4 is the X-LU.MO-ACCOUNTNAME line in CallParts.
    return [name](TCallNoteParts& parts) { parts.ownLines[4].second = name; };
}

struct TNoteCase {
    const char* what;
    std::function<void(TCallNoteParts&)> change;
    // The expected has_value of WritePlainNote for this case.
    bool plain; // written directly
};

// Calls whose notes test where writing directly ends and what GMime does with the rest.
const std::vector<TNoteCase>& NoteCases()
{
    // A line exactly 76 characters long, placed at the encoder's soft-break limits.
    static const QByteArray line76(76, 'x');
    // Each false flag follows from a check in WritePlainNote: a dot or quote in an address, a
    // blank at either end, 80 characters against the 64 limit, "=?" in the subject, non-ASCII
    // bytes, an empty subject or own value, or a dash in the message id.
    static const std::vector<TNoteCase> cases = {
        {"a call as the road files it", [](TCallNoteParts&) {}, true},
        {"no caller number", [](TCallNoteParts& p) { p.from.clear(); }, true},
        {"no called side", [](TCallNoteParts& p) { p.to.clear(); }, true},
        {"number with plus, hash, star, slash", [](TCallNoteParts& p) { p.from = "+49 30/123-45 #31#*"; }, true},
        {"number with double blank", [](TCallNoteParts& p) { p.to = "0711  99"; }, true},
        {"number with a dot is quoted", [](TCallNoteParts& p) { p.from = "030.123"; }, false},
        {"hostile number", [](TCallNoteParts& p) { p.from = R"("x" <evil@example.org>, other@example.org)"; }, false},
        {"number with umlaut", [](TCallNoteParts& p) { p.to = "Büro"; }, false},
        {"number with blank at its end", [](TCallNoteParts& p) { p.to = "0711 "; }, false},
        {"longest plain number", [](TCallNoteParts& p) { p.from = QByteArray(64, '7'); }, true},
        {"folded number", [](TCallNoteParts& p) { p.from = QByteArray(80, '7'); }, false},
        {"subject with blanks", [](TCallNoteParts& p) { p.subject = "Anruf  von 030 (Zentrale)"; }, true},
        {"subject with blank at its start", [](TCallNoteParts& p) { p.subject = " Anruf"; }, false},
        {"subject like an encoded word", [](TCallNoteParts& p) { p.subject = "a =?utf-8?q?x?= b"; }, false},
        {"subject with umlaut", [](TCallNoteParts& p) { p.subject = "Rückruf"; }, false},
        {"empty subject", [](TCallNoteParts& p) { p.subject.clear(); }, false},
        {"long subject", [](TCallNoteParts& p) { p.subject = QByteArray(40, 'a') + ' ' + QByteArray(50, 'b'); }, false},
        {"account name with specials", AccountName(R"(x(y)@z;."!)"), true},
        {"account name with umlaut", AccountName("Büro"), false},
        {"empty account name", AccountName(""), false},
        {"summer date, single-digit day", [](TCallNoteParts& p) {
             // Single-digit day and time fields exercise the zero padding, giving "04 Jul 2026
             // 03:04:05".
             p.date = QDateTime(QDate(2026, 7, 4), QTime(3, 4, 5)).toSecsSinceEpoch();
         }, true},
        {"date of the last century", [](TCallNoteParts& p) {
             // 1999 still has four digits, so it passes the year check.
             p.date = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)).toSecsSinceEpoch();
         }, true},
        {"unreadable creation time", [](TCallNoteParts& p) { p.ownLines[0].second = "kein Datum"; }, true},
        {"message id with a dash", [](TCallNoteParts& p) { p.messageId = "0f1e-2d3c"; }, false},
        {"empty html", Html(""), true},
        {"html of lines", Html("Zeile eins\r\nZeile zwei\r\n"), true},
        {"blanks ending lines and the text", Html("eins  \r\nzwei\t\r\ndrei \t"), true},
        {"blank before a bare line feed", Html("eins \nzwei"), true},
        {"lone carriage returns", Html("eins\rzwei \r\r\ndrei\r"), true},
        {"equals signs and controls", Html("x=y\x01\x7f=\r\n=\t="), true},
        {"umlauts and euro", Html("Ümlaut äöü ß €"), true},
        {"line of 76", Html(line76), true},
        {"line of 76 then more", Html(line76 + "yz\r\n" + line76 + "=" + line76 + " ä"), true},
        {"encoded bytes at the soft break", Html(QByteArray(73, 'x') + "äöü" + QByteArray(72, 'y') + "=\t "), true},
        {"blank at the soft break", Html(QByteArray(74, 'x') + "  " + QByteArray(75, 'y') + "\t\r\n"), true},
        {"dot and From at line starts", Html(".\r\nFrom here\r\n..\r\n"), true},
    };
    return cases;
}

TCallNoteParts PartsOf(const TNoteCase& c)
{
    TCallNoteParts parts = CallParts();
    // Each case changes a fresh copy, so no case affects another.
    c.change(parts);
    return parts;
}

// Each call's note, written directly where it can be, is the note GMime writes.
TEST(PlainNoteWriter, WritesTheBytesGMimeWrites)
{
    for (const TNoteCase& c : NoteCases()) {
        SCOPED_TRACE(c.what);
        const TCallNoteParts parts = PartsOf(c);
        const std::optional<QByteArray> plain = WritePlainNote(parts);
        // ASSERT leaves the whole test at the first wrong flag, so later cases do not run.
        ASSERT_EQ(plain.has_value(), c.plain);
        if (plain) {
            // Comparing std::string makes gtest print both byte sequences when they differ.
            EXPECT_EQ(plain->toStdString(), WriteNoteWithGMime(parts).toStdString());
        }
    }
}

// The header known from the parts is the one read from the written note.
TEST(PlainNoteWriter, KnownHeaderIsTheOneReadFromTheNote)
{
    // One fixed now is passed to both sides, so any time derived from it is the same.
    const TDateTime now = EncodeDateTime(2027, 1, 2, 3, 4, 5, 0);
    for (const TNoteCase& c : NoteCases()) {
        SCOPED_TRACE(c.what);
        const TCallNoteParts parts = PartsOf(c);
        const std::optional<QByteArray> plain = WritePlainNote(parts);
        // Cases that need the other writer have no note to read back.
        if (!plain)
            continue;
        const TSmartEmailheader known = PlainNoteHeader(parts, now);
        const TSmartEmailheader read = ParseEmlHeader(*plain, now);
        EXPECT_EQ(known.sender, read.sender);
        EXPECT_EQ(known.subject, read.subject);
        EXPECT_DOUBLE_EQ(known.date, read.date);
        EXPECT_EQ(known.recipients, read.recipients);
        EXPECT_EQ(known.customLines, read.customLines);
        EXPECT_EQ(known.own.accountName, read.own.accountName);
        EXPECT_EQ(known.own.messageTyp, read.own.messageTyp);
        EXPECT_EQ(known.own.computer, read.own.computer);
        EXPECT_EQ(known.own.user, read.own.user);
        EXPECT_EQ(known.own.uid, read.own.uid);
        EXPECT_DOUBLE_EQ(known.own.fileCreation, read.own.fileCreation);
    }
}

// Bodies made of the characters the encoder treats apart, in lines of every length.
TEST(PlainNoteWriter, EncodesAnyHtmlAsGMimeDoes)
{
    // Besides the NUL appended at the end, the alphabet holds '=', blanks, CR, LF, a dot, a
    // control byte, multi-byte sequences and printable punctuation. CR LF appears twice, which
    // makes line ends more frequent.
    const QByteArray alphabet = QByteArrayLiteral("ab= \t\r\n\r\n.\x01\xc3\xa4\xe2\x82\xac~!<>\"#") + QByteArray(1, '\0');
    // A fixed seed makes every run produce the same 300 bodies, so a failure repeats.
    QRandomGenerator random(20261214);
    TCallNoteParts parts = CallParts();
    for (int round = 0; round < 300; ++round) {
        QByteArray html;
        // Lengths run from 0 to 399, so the empty body is among them.
        const int length = random.bounded(400);
        for (int i = 0; i < length; ++i) {
            // Runs of plain letters bring lines up to the soft break.
            html += random.bounded(3) == 0 ? alphabet.at(random.bounded(alphabet.size()))
                                           : char('a' + random.bounded(26));
        }
        parts.html = html;
        // The other parts are all plain, so every round must be written directly; an empty
        // value_or result cannot equal GMime's note. The percent-encoded body is printed so a
        // failing input can be rebuilt.
        ASSERT_EQ(WritePlainNote(parts).value_or(QByteArray()).toStdString(), WriteNoteWithGMime(parts).toStdString()) << html.toPercentEncoding().toStdString();
    }
}

} // namespace
} // namespace qn
