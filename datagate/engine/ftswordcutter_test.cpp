/*
 * Checks that TFtsWordCutter gives exactly the words, byte offsets and early stop of
 * TFtsRules::Tokenize. CutWords and TokenizedWords bring both results into TCutWord lists that
 * compare directly. Each comparison runs with the table defaults and with OddRules, in index mode
 * and in query mode. The texts cover the ASCII table path as well as the general path taken for
 * non-ASCII input.
 */
#include "datagate/engine/ftswordcutter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct TCutWord {
    QByteArray word;
    int start = 0;
    int end = 0;
    bool operator==(const TCutWord&) const = default;
};

// gtest prints TCutWord as word@start-end through this, so a failed comparison shows which word or
// offset differs.
void PrintTo(const TCutWord& word, std::ostream* out)
{
    *out << word.word.toStdString() << '@' << word.start << '-' << word.end;
}

std::vector<TCutWord> CutWords(const TFtsWordCutter& cutter, const QByteArray& text, bool forIndex)
{
    std::vector<TCutWord> words;
    // Returning 0 lets the cutter run to the end of the text.
    cutter.Cut(text, forIndex, [&](QByteArrayView word, int start, int end) {
        words.push_back({word.toByteArray(), start, end});
        return 0;
    });
    return words;
}

std::vector<TCutWord> TokenizedWords(const TFtsRules& rules, const QByteArray& text, bool forIndex)
{
    std::vector<TCutWord> words;
    for (const TFtsRules::TToken& token : rules.Tokenize(text, forIndex))
        words.push_back({token.word, token.start, token.end});
    return words;
}

// Rules whose characters differ from their lower case or sit beside each other in ASCII, so
// that a table made from the wrong case or off by one gives other words.
TFtsRules OddRules()
{
    TFtsRules rules;
    rules.minWordLength = 2;
    rules.maxWordLength = 5;
    rules.delimiters = u" B|·"_s;  // upper case: "b" stays in words; a non-ASCII one
    rules.dropChars = u"Q~\u00e9"_s; // "Q" dropped as written, "q" kept
    rules.conditionalChars = u"X-z\u00df"_s; // asked of the lower-case character: "X" never is
    rules.noiseWords = {u"ab"_s, u"Cd"_s, u"über"_s, u"xyz"_s};
    return rules;
}

const TFtsRules& RulesNamed(int which)
{
    // Only "GmbH" is ASCII, so "Straße" can reach only the general path's noise-word check.
    static const TFtsRules defaults = TFtsRules::TableDefaults({u"GmbH"_s, u"Straße"_s});
    static const TFtsRules odd = OddRules();
    // 0 picks the defaults and any other value the odd rules; both are static, so each is built
    // once.
    return which == 0 ? defaults : odd;
}

TEST(FtsWordCutter, GivesTheWordsAndOffsetsOfTheRules)
{
    // The ASCII texts take the table path and the ones with umlauts, "ß", "·" or an emoji take the
    // general path. A zero byte and control bytes test table entries that text seldom hits. 30 x's
    // fit the default maximum and 31 y's do not, while five and six Z's straddle the odd rules'
    // maximum of 5.
    const QString texts[] = {
        u""_s,
        u"   \t\r\n"_s,
        u"Anruf von 030-1234567."_s,
        u"ANRUF Von aNRUF"_s,
        u"(0301) O'Brien \"Mueller\" `x`"_s,
        u"the THE The and AND gmbh GMBH an ox"_s,
        u"--abc-- ..., ?!x!? -.- '''"_s,
        u"a'b'c 'quoted' x'' ''y"_s,
        u"Meier GmbH\tKoeln\r\nBonn\vAachen\fTrier\bEnde"_s,
        u"user@example.com #42 $5 100% ^_^ &amp; (x) [y] {z} <b>fett</b>"_s,
        u"Q~qx XxX zZz bBb aBc ab AB cd CD xyz XYZ"_s,
        u"12 123 1234 007 3.14 1,5 -1 +49 30 1234567"_s,
        QString(30, u'x') + u' ' + QString(31, u'y') + u' ' + QString(5, u'Z') + u' ' + QString(6, u'Z'),
        u"trailing word"_s,
        u"Anruf von Müller, Köln: Rückruf erbeten"_s, // not ASCII: the general way
        u"Straße STRASSE straße über Über"_s,
        u"mixed ascii und ümlaut - gleich"_s,
        u"\u00e9t\u00e9 ·x·y· \u00dfa\u00df"_s,
        u"emoji \U0001F600 x\U0001F600y"_s,
        u"nul\u0000inside del\u007f ctrl\u0001"_s,
        u"Anruf von <b>0301234567</b>\r\n"_s,
    };
    for (int which = 0; which < 2; ++which) {
        const TFtsRules& rules = RulesNamed(which);
        const TFtsWordCutter cutter(rules);
        for (const QString& text : texts) {
            for (const bool forIndex : {true, false}) {
                const QByteArray utf8 = text.toUtf8();
                EXPECT_EQ(CutWords(cutter, utf8, forIndex), TokenizedWords(rules, utf8, forIndex))
                    << "rules " << which << (forIndex ? " index " : " query ") << text.toStdString();
            }
        }
    }
}

// Every ASCII character alone, inside a word and at either edge of one.
TEST(FtsWordCutter, TreatsEveryAsciiCharacterAsTheRulesDo)
{
    for (int which = 0; which < 2; ++which) {
        const TFtsRules& rules = RulesNamed(which);
        const TFtsWordCutter cutter(rules);
        for (int code = 0; code < 128; ++code) {
            // Codes 0 to 127 reach every entry of the cutter's tables.
            const QByteArray c(1, char(code));
            // The five placements are alone, between letters, at a word's start, at its end, and
            // doubled before plus once after a word followed by a space.
            const QByteArray texts[] = {c, "ab" + c + "cd", c + "word", "word" + c, c + c + "Word" + c + " " + c};
            for (const QByteArray& text : texts) {
                for (const bool forIndex : {true, false}) {
                    EXPECT_EQ(CutWords(cutter, text, forIndex), TokenizedWords(rules, text, forIndex))
                        << "rules " << which << " character " << code << (forIndex ? " index" : " query");
                }
            }
        }
    }
}

TEST(FtsWordCutter, StopsAtTheFirstRefusedWord)
{
    // Default rules: all four words have four letters, so none is filtered out before the
    // callback.
    const TFtsWordCutter cutter(TFtsRules::TableDefaults());
    // The second text ends in a non-ASCII byte pair, which sends it down the general path, so both
    // paths must stop the same way.
    for (const QByteArray& text : {QByteArray("eins zwei drei vier"), QByteArray("eins zwei drei vier \xc3\xbc")}) {
        QList<QByteArray> words;
        const int rc = cutter.Cut(text, true, [&](QByteArrayView word, int, int) {
            words << word.toByteArray();
            // Non-zero on the second word: Cut must return 7 and call emit no more, leaving "drei"
            // and "vier" unseen.
            return words.size() == 2 ? 7 : 0;
        });
        EXPECT_EQ(rc, 7) << text.toStdString();
        EXPECT_EQ(words, (QList<QByteArray>{"eins", "zwei"})) << text.toStdString();
    }
}

} // namespace
} // namespace qn
