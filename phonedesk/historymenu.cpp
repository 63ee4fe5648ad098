#include "phonedesk/historymenu.h"

#include <QGuiApplication>

namespace qn {

namespace {
constexpr int kAddTag = -1;
}

THistoryMenu::THistoryMenu(THistoryFile file, QWidget* parent) : QMenu(parent), m_file(std::move(file))
{
    setObjectName(QStringLiteral("HistoryMenu"));
    setTitle(QStringLiteral("Historie"));
    connect(this, &QMenu::aboutToShow, this, &THistoryMenu::Prepare);
}

void THistoryMenu::Prepare()
{
    clear();
    QFont small = font();
    small.setPointSize(9);
    setFont(small);
    QAction* banner = addSection(QStringLiteral("Historie"));
    banner->setEnabled(false);
    m_entries = m_file.Load();
    for (int i = 0; i < m_entries.size(); ++i) {
        QAction* item = addAction(HistoryEntryText(m_entries[i]));
        connect(item, &QAction::triggered, this, [this, i] { ItemClicked(i, QGuiApplication::keyboardModifiers()); });
    }
    if (!m_entries.isEmpty())
        addSeparator();
    QAction* add = addAction(QStringLiteral("Eintrag aus der oberen Liste dazu / Eintrag löschen: Shift-Taste beim Klick halten"));
    connect(add, &QAction::triggered, this, [this] { ItemClicked(kAddTag, QGuiApplication::keyboardModifiers()); });
}

void THistoryMenu::ItemClicked(int tag, Qt::KeyboardModifiers modifiers)
{
    if (tag == kAddTag) {
        const std::optional<TRecord> record = currentRecord ? currentRecord() : std::nullopt;
        if (!record)
            return;
        m_entries.prepend(HistoryEntry(record->name, record->number));
        m_file.Save(m_entries);
        if (playSound)
            playSound(2);
        return;
    }
    if (tag < 0 || tag >= m_entries.size())
        return;
    if (modifiers == Qt::ShiftModifier) {
        m_entries.removeAt(tag);
        m_file.Save(m_entries);
        if (playSound)
            playSound(1);
        return;
    }
    if (onPick)
        onPick(HistoryEntryText(m_entries[tag]));
}

} // namespace qn
