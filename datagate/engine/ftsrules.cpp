/*
 * Holds the word-splitting rules of a full-text index. TableDefaults builds the standard set, and
 * Tokenize cuts UTF-8 text into lower-case words with their byte ranges, filtered by length and
 * noise words when indexing. SearchTerms reuses Tokenize to turn a query into whole-word or prefix
 * terms. Serialize packs the rules into one hex string led by "r", and Deserialize reads it back.
 * Equality compares the serialized forms.
 */
#include "datagate/engine/ftsrules.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// The six serialized fields are joined with this character and split on it again in Deserialize.
constexpr QChar kSeparator = QChar(0x1f);

// Gives the bytes a code unit takes in UTF-8, so token offsets count bytes of the input; for
// example 'é' (0xE9) takes 2.
int Utf8Length(char32_t code)
{
    if (code < 0x80)
        return 1;
    if (code < 0x800)
        return 2;
    if (code < 0x10000)
        return 3;
    return 4;
}

} // namespace

QStringList TFtsRules::DefaultNoiseWords()
{
    static const QString words = QStringLiteral(
        "about after all also and another any are because "
        "been before being between both but came can come "
        "could did does each else for from get got had has "
        "have her here him himself his how into its just like "
        "make many might more most much must never now only "
        "other our out over said same see should since some "
        "still such take than that the their them then there "
        "these they this those through too under use very want "
        "was way well were what when where which while who will with would you your");
    return words.split(u' ', Qt::SkipEmptyParts);
}

TFtsRules TFtsRules::TableDefaults(const QStringList& extraNoiseWords)
{
    TFtsRules rules;
    rules.minWordLength = 3;
    rules.maxWordLength = 30;
    rules.delimiters = QStringLiteral("\b\t\n\v\f\r ");
    // Words are lower-cased on insert, so they match the lower-case words Tokenize builds.
    for (const QString& word : extraNoiseWords + DefaultNoiseWords())
        rules.noiseWords.insert(word.toLower());
    rules.dropChars = QStringLiteral("'\"`");
    rules.conditionalChars = QStringLiteral(",.?!;:@#$%^&()-_");
    return rules;
}

bool TFtsRules::Indexable(const QString& word) const
{
    // Length is counted in code points, so a character outside the BMP counts once rather than as
    // two UTF-16 units.
    const int length = int(word.toUcs4().size());
    return length >= minWordLength && length <= maxWordLength && !noiseWords.contains(word);
}

std::vector<TFtsRules::TToken> TFtsRules::Tokenize(const QByteArray& utf8, bool forIndex) const
{
    std::vector<TToken> tokens;
    const QString text = QString::fromUtf8(utf8);

    QString word; // current word, lower case, conditional characters included
    int wordStart = -1;
    // wordEnd is the byte just past the last kept character, conditional ones included, so the
    // token's range covers punctuation trimmed from the word's edges; "(abc)" gives "abc" over
    // bytes 0 to 5.
    int wordEnd = 0;
    int offset = 0;
    auto finish = [&]() {
        // Conditional characters separate words only at a word's edges.
        qsizetype first = 0;
        qsizetype last = word.size();
        while (first < last && conditionalChars.contains(word.at(first)))
            ++first;
        while (last > first && conditionalChars.contains(word.at(last - 1)))
            --last;
        const QString core = word.mid(first, last - first);
        if (!core.isEmpty() && (!forIndex || Indexable(core)))
            tokens.push_back({core.toUtf8(), wordStart, qMin(wordEnd, int(utf8.size()))});
        word.clear();
        wordStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair counts its four bytes on the high half.
        const int width = c.isLowSurrogate() ? 0 : c.isHighSurrogate() ? 4 : Utf8Length(c.unicode());
        if (delimiters.contains(c)) {
            if (wordStart >= 0)
                finish();
        } else if (!dropChars.contains(c)) {
            if (wordStart < 0)
                wordStart = offset;
            // The halves of a pair are not lower-cased one by one, so characters outside the BMP
            // keep their case.
            word += c.isSurrogate() ? c : c.toLower();
            wordEnd = offset + width;
        }
        offset += width;
    }
    // A word that runs to the end of the text has no delimiter after it to finish it.
    if (wordStart >= 0)
        finish();
    return tokens;
}

std::vector<TFtsRules::TSearchTerm> TFtsRules::SearchTerms(const QString& text) const
{
    std::vector<TSearchTerm> terms;
    // Tokenizing without filters keeps '*' attached, because with the defaults it is neither a
    // delimiter, a dropped character nor a conditional one.
    for (const TToken& token : Tokenize(text.toUtf8(), false)) {
        QString word = QString::fromUtf8(token.word);
        bool prefix = false;
        // Any number of trailing stars make a prefix term; leading stars are only stripped.
        while (word.endsWith(u'*')) {
            word.chop(1);
            prefix = true;
        }
        while (word.startsWith(u'*'))
            word.remove(0, 1);
        if (word.isEmpty())
            continue;
        // A prefix term skips the length and noise checks: with the defaults, "th*" gives the term
        // "th" even though it is shorter than 3, and "the*" gives "the" even though it is a noise
        // word.
        if (prefix || Indexable(word))
            terms.push_back({word, prefix});
    }
    return terms;
}

QString TFtsRules::Serialize() const
{
    // Sorting makes equal word sets give the same string, which operator== relies on.
    QStringList noise(noiseWords.cbegin(), noiseWords.cend());
    noise.sort();
    const QString plain = QString::number(minWordLength) + kSeparator + QString::number(maxWordLength)
        + kSeparator + delimiters + kSeparator + noise.join(u' ') + kSeparator + dropChars
        + kSeparator + conditionalChars;
    // Hex of the UTF-8 form leaves only hex digits after the leading "r"; Deserialize skips that
    // first character without checking it.
    return u"r"_s + QString::fromLatin1(plain.toUtf8().toHex());
}

TFtsRules TFtsRules::Deserialize(const QString& text)
{
    TFtsRules rules;
    const QStringList parts =
        QString::fromUtf8(QByteArray::fromHex(text.mid(1).toLatin1())).split(kSeparator);
    // Text that does not split into exactly six fields, such as an empty one, gives the table
    // defaults without extra noise words.
    if (parts.size() != 6)
        return TableDefaults();
    // toInt gives 0 for a field that is not a number.
    rules.minWordLength = parts.at(0).toInt();
    rules.maxWordLength = parts.at(1).toInt();
    rules.delimiters = parts.at(2);
    for (const QString& word : parts.at(3).split(u' ', Qt::SkipEmptyParts))
        rules.noiseWords.insert(word);
    rules.dropChars = parts.at(4);
    rules.conditionalChars = parts.at(5);
    return rules;
}

bool TFtsRules::operator==(const TFtsRules& other) const
{
    return Serialize() == other.Serialize();
}

} // namespace qn
