#pragma once

#include "datagate/engine/ftsrules.h"

#include <QByteArrayView>
#include <QSet>

#include <array>
#include <cstdint>
#include <functional>

namespace qn {

// Cuts text into words by TFtsRules as the engine's tokenizer does, once per column value.
// ASCII text is cut byte by byte with the rules looked up beforehand; any other text goes
// through TFtsRules::Tokenize. Both give the same words and offsets.
class TFtsWordCutter {
public:
    // Per word: the word (lower case, UTF-8) and its byte offsets; a non-zero result stops
    // the cutting and is returned.
    using TEmit = std::function<int(QByteArrayView word, int start, int end)>;

    explicit TFtsWordCutter(TFtsRules rules);

    const TFtsRules& Rules() const { return m_rules; }
    int Cut(QByteArrayView utf8, bool forIndex, const TEmit& emit) const;

private:
    enum TKind : std::uint8_t { kWordChar, kDelimiter, kDropped };

    int CutAscii(QByteArrayView text, bool forIndex, const TEmit& emit) const;
    bool Indexable(QByteArrayView asciiWord) const;

    TFtsRules m_rules;
    std::array<TKind, 128> m_kind{};      // by the character as written
    std::array<char, 128> m_lower{};
    std::array<bool, 128> m_conditional{}; // by the lower-case character, as words hold it
    QSet<QByteArray> m_asciiNoiseWords;    // the ASCII ones: no other can equal an ASCII word
};

} // namespace qn
