#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace qn {

// How full-text indexed text is cut into words: word lengths, noise words, delimiters, and
// the characters that are dropped or that separate words only at a word's edge. The same
// rules cut the indexed text (through the engine's tokenizer) and the search text.
class TFtsRules {
public:
    struct TToken {
        QByteArray word; // folded to lower case, UTF-8
        int start = 0;   // byte offsets in the UTF-8 input
        int end = 0;
    };
    struct TSearchTerm {
        QString word;
        bool prefix = false;
    };

    int minWordLength = 3;
    int maxWordLength = 30;
    QString delimiters;
    QSet<QString> noiseWords; // lower case
    QString dropChars;
    QString conditionalChars;

    // The options every full-text index of a created table gets; extra noise words first.
    static TFtsRules TableDefaults(const QStringList& extraNoiseWords = {});
    static QStringList DefaultNoiseWords();

    // Words of the text. Indexing drops noise words and words outside the length limits;
    // queries keep every word so that prefixes and quoted terms reach the index unchanged.
    std::vector<TToken> Tokenize(const QByteArray& utf8, bool forIndex) const;
    // Terms of a search text; a trailing "*" asks for a prefix. Terms the index can never
    // hold (noise words, too short or too long) are left out.
    std::vector<TSearchTerm> SearchTerms(const QString& text) const;
    bool Indexable(const QString& word) const;

    QString Serialize() const; // one bare word, safe as a tokenizer argument
    static TFtsRules Deserialize(const QString& text);
    bool operator==(const TFtsRules& other) const;
};

} // namespace qn
