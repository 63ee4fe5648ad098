#pragma once

#include <QList>
#include <QString>

namespace qn {

// One item as the typed-letter matching sees it.
struct TMenuKeyItem {
    QString caption;  // without markup
    bool enabled = true;
    bool visible = true;
    bool separator = false;
};

enum class TMenuKeyCode { Ignore = 0, Close = 1, Execute = 2, Select = 3 };

struct TMenuKeyAnswer {
    TMenuKeyCode code = TMenuKeyCode::Ignore;
    int position = 0;
    bool operator==(const TMenuKeyAnswer&) const = default;
};

// The accelerator of a caption: the character after its first single "&" (none for "&&").
QChar MenuAccelerator(const QString& caption);

// A popup: the enabled visible items whose shown caption starts with the key (any case).
// One match executes it; several select the next one after the highlighted item (-1 for
// none), starting over at the top.
TMenuKeyAnswer MatchPopupKey(const QList<TMenuKeyItem>& items, int highlighted, QChar key);

// A menu of the bar: first the accelerators, then (only when no accelerator matched) the
// first characters. One enabled match executes it, several select the next one after the
// highlighted item, cycling; a key whose matches are all disabled closes the menu.
TMenuKeyAnswer MatchMainMenuKey(const QList<TMenuKeyItem>& items, int highlighted, QChar key);

} // namespace qn
