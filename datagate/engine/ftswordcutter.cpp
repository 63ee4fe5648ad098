/*
 * Cuts column text for FTS5, taking ASCII text byte by byte with three 128-entry tables built once
 * from the rules. Those tables give each character's kind, its lower case and whether it separates
 * words only at a word's edge. Any text holding a non-ASCII byte goes through TFtsRules::Tokenize.
 * Cut picks the path for each call. CutAscii gathers a word, trims edge characters in finish and,
 * when indexing, filters by length and ASCII noise words. Both paths stop as soon as emit returns
 * non-zero and return that value.
 */
#include "datagate/engine/ftswordcutter.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace qn {
namespace {

bool IsAscii(QByteArrayView text)
{
    // A byte with the high bit set belongs to a multi-byte UTF-8 sequence.
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// The tables ask the rules' own strings and QChar's lower case, character by character, the
// questions TFtsRules::Tokenize asks them.
TFtsWordCutter::TFtsWordCutter(TFtsRules rules) : m_rules(std::move(rules))
{
    for (char16_t c = 0; c < 128; ++c) {
        const QChar character(c);
        // A character listed both as delimiter and as drop character counts as a delimiter, since
        // that test comes first.
        m_kind[c] = m_rules.delimiters.contains(character) ? kDelimiter
            : m_rules.dropChars.contains(character)        ? kDropped
                                                           : kWordChar;
        // Lower-casing an ASCII character stays in ASCII, so the narrowing to char loses nothing.
        m_lower[c] = char(character.toLower().unicode());
        // Indexed by the character itself; CutAscii asks it with the lower-cased byte that the
        // word holds.
        m_conditional[c] = m_rules.conditionalChars.contains(character);
    }
    for (const QString& word : std::as_const(m_rules.noiseWords)) {
        if (IsAscii(word))
            m_asciiNoiseWords.insert(word.toLatin1());
    }
}

int TFtsWordCutter::Cut(QByteArrayView utf8, bool forIndex, const TEmit& emit) const
{
    // One non-ASCII byte sends the whole text down the general path, so a text never mixes the
    // two.
    if (IsAscii(utf8))
        return CutAscii(utf8, forIndex, emit);
    // Wraps the caller's bytes without copying; they need to live only through the Tokenize call.
    const QByteArray input = QByteArray::fromRawData(utf8.data(), utf8.size());
    for (const TFtsRules::TToken& token : m_rules.Tokenize(input, forIndex)) {
        if (const int rc = emit(QByteArrayView(token.word), token.start, token.end))
            return rc;
    }
    return 0;
}

bool TFtsWordCutter::Indexable(QByteArrayView asciiWord) const
{
    const qsizetype length = asciiWord.size();
    // For ASCII the byte length equals the character count, so the limits apply per character.
    return length >= m_rules.minWordLength && length <= m_rules.maxWordLength
        && !m_asciiNoiseWords.contains(QByteArray::fromRawData(asciiWord.data(), length));
}

int TFtsWordCutter::CutAscii(QByteArrayView text, bool forIndex, const TEmit& emit) const
{
    QVarLengthArray<char, 64> word; // lower case, conditional characters included
    int wordStart = -1;
    // wordStart -1 means no word is open. wordEnd is one past the last word character, so drop
    // characters after it do not extend the offsets.
    int wordEnd = 0;
    auto finish = [&]() {
        // Conditional characters separate words only at a word's edges.
        qsizetype first = 0;
        qsizetype last = word.size();
        // With "-" conditional, "--abc--" is gathered whole and trimmed to "abc", while
        // "030-1234567" keeps its inner "-". The emitted offsets still span the untrimmed run.
        while (first < last && m_conditional[uchar(word[first])])
            ++first;
        while (last > first && m_conditional[uchar(word[last - 1])])
            --last;
        const QByteArrayView core(word.constData() + first, last - first);
        int rc = 0;
        // A run made only of conditional characters trims to nothing and emits nothing. Queries
        // skip Indexable, so short and noise words reach the search.
        if (!core.isEmpty() && (!forIndex || Indexable(core)))
            rc = emit(core, wordStart, wordEnd);
        // The word is reset before rc is returned, so a stopped cut never leaves a word to emit
        // again.
        word.clear();
        wordStart = -1;
        return rc;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = uchar(text[i]);
        switch (m_kind[c]) {
        case kDelimiter:
            // A delimiter only closes an open word; a run of delimiters emits nothing.
            if (wordStart >= 0) {
                if (const int rc = finish())
                    return rc;
            }
            break;
        case kWordChar:
            if (wordStart < 0)
                wordStart = int(i);
            word.append(m_lower[c]);
            wordEnd = int(i) + 1;
            break;
        // A drop character vanishes without splitting the word: with "'" dropped, "O'Brien" gives
        // "obrien".
        case kDropped:
            break;
        }
    }
    // Text that ends inside a word still emits that word.
    return wordStart >= 0 ? finish() : 0;
}

} // namespace qn
