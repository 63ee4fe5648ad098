#include "uikit/minihtml/minihtmltext.h"

#include <array>

namespace qn {

namespace {

struct TEntity {
    QLatin1StringView name;
    QStringView replacement;
};

constexpr char16_t sectionSign[] = u"\u00A7";
constexpr char16_t perMilleSign[] = u"\u2030";
constexpr char16_t registeredSign[] = u"\u00AE";
constexpr char16_t copyrightSign[] = u"\u00A9";
constexpr char16_t paragraphSign[] = u"\u00B6";
constexpr char16_t tradeMarkSign[] = u"\u2122";
constexpr char16_t euroSign[] = u"\u20AC";

// Every replacement is shorter than its entity, so the passes end; the cap keeps crafted
// nestings such as "&amp;amp;amp;..." from costing one pass per level.
constexpr int maxEntityPasses = 16;

// Replaces every occurrence of "name" in any case, left to right, as QString::replace does,
// but compares only where an ampersand stands: a case-insensitive search over the whole text
// for each entity cost more than the rest of the parse.
bool replaceEntity(QString& text, QLatin1StringView name, QStringView replacement)
{
    const QStringView all(text);
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = all.indexOf(u'&'); at >= 0 && all.size() - at >= name.size();) {
        if (all.sliced(at, name.size()).compare(name, Qt::CaseInsensitive) != 0) {
            at = all.indexOf(u'&', at + 1);
            continue;
        }
        if (copied == 0)
            result.reserve(all.size());
        result.append(all.sliced(copied, at - copied));
        result.append(replacement);
        copied = at + name.size();
        at = all.indexOf(u'&', copied);
    }
    if (copied == 0)
        return false; // every name starts with "&", so a match never ends at 0
    result.append(all.sliced(copied));
    text = std::move(result);
    return true;
}

bool replaceWholeTextEntities(QString& text, TAmpersandRule rule)
{
    const std::array<TEntity, 9> entities{{
        {QLatin1StringView("&amp;"), rule == TAmpersandRule::Mnemonic ? QStringView(u"&&") : QStringView(u"&")},
        {QLatin1StringView("&quot;"), QStringView(u"\"")},
        {QLatin1StringView("&sect;"), QStringView(sectionSign)},
        {QLatin1StringView("&permil;"), QStringView(perMilleSign)},
        {QLatin1StringView("&reg;"), QStringView(registeredSign)},
        {QLatin1StringView("&copy;"), QStringView(copyrightSign)},
        {QLatin1StringView("&para;"), QStringView(paragraphSign)},
        {QLatin1StringView("&trade;"), QStringView(tradeMarkSign)},
        {QLatin1StringView("&euro;"), QStringView(euroSign)},
    }};
    bool replaced = false;
    for (const TEntity& entity : entities)
        replaced = replaceEntity(text, entity.name, entity.replacement) || replaced;
    return replaced;
}

} // namespace

QString PrepareHtmlText(const QString& text, TAmpersandRule rule)
{
    QString result = text;
    if (result.contains(u'&')) {
        for (int pass = 0; pass < maxEntityPasses && replaceWholeTextEntities(result, rule); ++pass) {
        }
    }
    const qsizetype hash = result.indexOf(u"<#");
    if (hash >= 0) {
        result.remove(hash, 1);
        const qsizetype close = result.indexOf(u'>', hash);
        if (close >= 0)
            result.remove(close, 1);
    }
    if (result.contains(u'\r') || result.contains(u'\n')) {
        QString broken;
        broken.reserve(result.size() + 16);
        for (const QChar c : std::as_const(result)) {
            if (c == u'\r')
                broken += u"<BR>";
            else if (c != u'\n')
                broken += c;
        }
        result = broken;
    }
    return result;
}

void ReplacePieceEntities(QString& piece)
{
    if (!piece.contains(u'&'))
        return;
    piece.replace(QLatin1StringView("&nbsp;"), QStringLiteral(" "), Qt::CaseInsensitive);
    piece.replace(QLatin1StringView("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    piece.replace(QLatin1StringView("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
}

void StripMnemonics(QStringView piece, QString& out, QVarLengthArray<qsizetype, 4>& underlined)
{
    out.resize(0);
    underlined.clear();
    if (!piece.contains(u'&')) {
        out.append(piece);
        return;
    }
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] != u'&') {
            out += piece[i];
            continue;
        }
        if (++i >= piece.size())
            break; // a lone ampersand at the end shows nothing
        if (piece[i] != u'&')
            underlined.append(out.size());
        out += piece[i];
    }
}

} // namespace qn
