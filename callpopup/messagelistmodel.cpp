/*
 * Holds the notifier's lines in a deque and gives the view their text and measured height. Heights
 * are measured when data() first asks for them and are cached in each line until RemeasureAll
 * resets them. Each line's number is its row plus m_firstNumber. Inserting at row 0 lowers
 * m_firstNumber, so the uid index stays valid with one new entry. Inserts elsewhere, uid-changing
 * updates and Sort only mark the index stale, and FindUid rebuilds it before its next search.
 */
#include "callpopup/messagelistmodel.h"

#include <QSize>

#include <algorithm>
#include <numeric>

namespace qn {

TMessageListModel::TMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

int TMessageListModel::rowCount(const QModelIndex& parent) const
{
    // Children of a valid index have no rows, as in any flat list model.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TMessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = m_lines[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return line.text;
    if (role == Qt::SizeHintRole) {
        if (line.height < 0) {
            // Without a measure every line is 20 high; each measurement taken adds one to
            // MeasureCount.
            line.height = m_measure ? m_measure(line.text) : 20;
            ++m_measureCount;
        }
        return QSize(0, line.height);
    }
    return {};
}

TMessageListModel::Line TMessageListModel::MakeLine(const QString& text, const TNItem& item)
{
    // A line blinks when its text holds "<BLINK" in any case.
    return Line {text, item, text.contains(QLatin1StringView("<BLINK"), Qt::CaseInsensitive)};
}

void TMessageListModel::InsertLine(int row, const QString& text, const TNItem& item)
{
    // Rows out of range are clamped: -3 inserts at the top, and a row past the end appends.
    row = qBound(0, row, rowCount());
    beginInsertRows({}, row, row);
    m_lines.insert(m_lines.begin() + row, MakeLine(text, item));
    if (row == 0) {
        // The new top line takes the number just below the old first one, so no other number
        // changes. With lines numbered 0 and 1, the new line gets -1 and the others keep 0 and 1.
        // An entry for a uid already present is overwritten by the new line, which is now the
        // top-most one.
        --m_firstNumber;
        if (!item.MsgUid.isEmpty())
            m_uidIndex.insert(item.MsgUid, m_firstNumber);
    } else {
        // An insert below the top shifts the number of every line after it, so the index is
        // rebuilt on the next search.
        m_uidIndexStale = true;
    }
    endInsertRows();
}

void TMessageListModel::UpdateLine(int row, const QString& text, const TNItem& item)
{
    if (row < 0 || row >= rowCount())
        return;
    Line& line = m_lines[size_t(row)];
    // A changed uid could leave the old uid pointing at this row, so the index is rebuilt. The
    // same uid keeps the entry valid, because numbers do not change.
    if (line.item.MsgUid != item.MsgUid)
        m_uidIndexStale = true;
    line = MakeLine(text, item);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void TMessageListModel::Clear()
{
    beginResetModel();
    m_lines.clear();
    m_uidIndex.clear();
    // m_firstNumber keeps its value, since numbers only have to be counted from it.
    m_uidIndexStale = false;
    endResetModel();
}

void TMessageListModel::Sort(const std::function<bool(const QString& a, const QString& b)>& less)
{
    // Row numbers are sorted instead of lines, so the mapping from old to new rows is known for
    // the persistent indexes; stable_sort keeps equal texts in their order.
    std::vector<int> order(m_lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [this, &less](int a, int b) { return less(m_lines[size_t(a)].text, m_lines[size_t(b)].text); });
    Q_EMIT layoutAboutToBeChanged();
    std::deque<Line> sorted;
    std::vector<int> newRow(order.size());
    for (size_t row = 0; row < order.size(); ++row) {
        sorted.push_back(std::move(m_lines[size_t(order[row])]));
        // newRow maps an old row to its new row: texts "b","a" give order 1,0 and newRow 1,0.
        newRow[size_t(order[row])] = int(row);
    }
    m_lines = std::move(sorted);
    m_uidIndexStale = true;
    // Persistent indexes, such as the selection, move to their line's new row between the two
    // layout signals.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after.append(index(newRow[size_t(old.row())]));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void TMessageListModel::RebuildUidIndex() const
{
    m_uidIndex.clear();
    // From the bottom up, so the top-most line of a uid is the one that stays.
    for (qint64 row = qint64(m_lines.size()) - 1; row >= 0; --row) {
        const QString& uid = m_lines[size_t(row)].item.MsgUid;
        if (!uid.isEmpty())
            m_uidIndex.insert(uid, m_firstNumber + row);
    }
    m_uidIndexStale = false;
}

int TMessageListModel::FindUid(const QString& uid) const
{
    if (uid.isEmpty())
        return -1;
    if (m_uidIndexStale)
        RebuildUidIndex();
    const auto found = m_uidIndex.constFind(uid);
    // The row is the stored number minus m_firstNumber: number -1 with m_firstNumber -2 is row 1.
    return found == m_uidIndex.constEnd() ? -1 : int(*found - m_firstNumber);
}

void TMessageListModel::SetMeasure(TMeasure measure)
{
    m_measure = std::move(measure);
    RemeasureAll();
}

void TMessageListModel::RemeasureAll()
{
    if (m_lines.empty())
        return;
    Q_EMIT layoutAboutToBeChanged();
    // height is mutable, so this const loop can reset it, and the layout signals make the view ask
    // for the sizes again.
    for (const Line& line : m_lines)
        line.height = -1;
    Q_EMIT layoutChanged();
}

} // namespace qn
