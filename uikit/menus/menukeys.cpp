/*
 * Decides what a typed letter does in a menu. Collect gathers the positions of visible,
 * non-separator items that a predicate accepts, splitting them into enabled positions and a flag
 * for any disabled match. Choose then turns the enabled positions into an answer. Popups match on
 * the first shown character, while menus of the bar try accelerators first and fall back to first
 * characters.
 */
#include "uikit/menus/menukeys.h"

#include "uikit/menus/menuaccelerator.h"

#include <functional>

namespace qn {
namespace {

bool Matchable(const TMenuKeyItem& item)
{
    return item.visible && !item.separator;
}

bool SameLetter(QChar a, QChar b)
{
    // A null character never matches, so a caption with no accelerator cannot match any key.
    return !a.isNull() && a.toCaseFolded() == b.toCaseFolded();
}

bool StartsWith(const TMenuKeyItem& item, QChar key)
{
    const QString shown = StripMenuAccelerator(item.caption);
    // The caption is stripped first, so "&Fertig" starts with "F".
    return !shown.isEmpty() && SameLetter(shown.front(), key);
}

// Positions of the matches: enabled ones and whether a disabled one matched.
struct TMatches {
    QList<int> enabled;
    bool anyDisabled = false;
};

TMatches Collect(const QList<TMenuKeyItem>& items, const std::function<bool(const TMenuKeyItem&)>& matches)
{
    TMatches found;
    for (int i = 0; i < items.size(); ++i) {
        if (!Matchable(items[i]) || !matches(items[i]))
            continue;
        if (items[i].enabled)
            found.enabled.append(i);
        else
            found.anyDisabled = true;
    }
    return found;
}

TMenuKeyAnswer Choose(const QList<int>& matches, int highlighted)
{
    // Matches are in item order. With matches {0, 1}, highlight 0 selects 1 and highlight 1 wraps
    // round to 0; a single match is executed.
    if (matches.size() == 1)
        return {TMenuKeyCode::Execute, matches.front()};
    for (int position : matches)
        if (position > highlighted)
            return {TMenuKeyCode::Select, position};
    return {TMenuKeyCode::Select, matches.front()};
}

} // namespace

QChar MenuAccelerator(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        // A doubled "&" is skipped as a pair, so "Tom && &Jerry" gives "J"; an "&" as the last
        // character gives none.
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return {};
}

TMenuKeyAnswer MatchPopupKey(const QList<TMenuKeyItem>& items, int highlighted, QChar key)
{
    const TMatches found = Collect(items, [key](const TMenuKeyItem& item) { return StartsWith(item, key); });
    if (found.enabled.isEmpty())
        return {};
    return Choose(found.enabled, highlighted);
}

TMenuKeyAnswer MatchMainMenuKey(const QList<TMenuKeyItem>& items, int highlighted, QChar key)
{
    TMatches found = Collect(items, [key](const TMenuKeyItem& item) {
        return SameLetter(MenuAccelerator(item.caption), key);
    });
    // A disabled accelerator match also blocks the fallback to first characters, and the call then
    // ends in Close.
    if (found.enabled.isEmpty() && !found.anyDisabled)
        found = Collect(items, [key](const TMenuKeyItem& item) { return StartsWith(item, key); });
    if (!found.enabled.isEmpty())
        return Choose(found.enabled, highlighted);
    return found.anyDisabled ? TMenuKeyAnswer{TMenuKeyCode::Close, 0} : TMenuKeyAnswer{};
}

} // namespace qn
