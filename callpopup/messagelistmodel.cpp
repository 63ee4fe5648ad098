#include "callpopup/messagelistmodel.h"

#include <QSize>

namespace qn {

TMessageListModel::TMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

int TMessageListModel::rowCount(const QModelIndex& parent) const
{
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
            line.height = m_measure ? m_measure(line.text) : 20;
            ++m_measureCount;
        }
        return QSize(0, line.height);
    }
    return {};
}

TMessageListModel::Line TMessageListModel::MakeLine(const QString& text, const TNItem& item)
{
    return Line {text, item, text.contains(QLatin1StringView("<BLINK"), Qt::CaseInsensitive)};
}

void TMessageListModel::InsertLine(int row, const QString& text, const TNItem& item)
{
    row = qBound(0, row, rowCount());
    beginInsertRows({}, row, row);
    m_lines.insert(m_lines.begin() + row, MakeLine(text, item));
    endInsertRows();
}

void TMessageListModel::UpdateLine(int row, const QString& text, const TNItem& item)
{
    if (row < 0 || row >= rowCount())
        return;
    m_lines[size_t(row)] = MakeLine(text, item);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void TMessageListModel::Clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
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
    for (const Line& line : m_lines)
        line.height = -1;
    Q_EMIT layoutChanged();
}

} // namespace qn
