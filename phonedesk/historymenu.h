#pragma once

#include "phonedesk/historyfile.h"
#include "uikit/editmenu/editpopupmenu.h"

#include <functional>
#include <optional>

namespace qn {

// The dial history as an owner-drawn popup menu under the banner "Historie", rebuilt on
// every popup: one item per entry (its mini-HTML as the caption), then the item that adds
// the journal's current record. Shift+click deletes an entry, a plain click picks it.
class THistoryMenu : public TTextoxPopupMenu {
    Q_OBJECT
public:
    struct TRecord {
        QString name;
        QString number;
    };

    static constexpr int kAddTag = -1;

    explicit THistoryMenu(THistoryFile file, QWidget* parent = nullptr);

    // The journal's current record, none while it is empty (no journal yet: none).
    std::function<std::optional<TRecord>()> currentRecord;
    // A plain click: the entry's text for the number field.
    std::function<void(const QString& text)> onPick;
    // 1 after a delete, 2 after an add.
    std::function<void(int sound)> playSound;

    // Reads the file and makes the items.
    void PreparePopup() override;
    // What a click on the item with that tag does.
    void ItemClicked(int tag, Qt::KeyboardModifiers modifiers);

private:
    THistoryFile m_file;
    QStringList m_entries;
};

} // namespace qn
