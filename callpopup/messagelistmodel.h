#pragma once

#include "callpopup/notifyitem.h"

#include <QAbstractListModel>
#include <QHash>

#include <deque>
#include <functional>

namespace qn {

// The notifier's lines: mini-HTML texts with their records. Line heights are measured when
// first asked for and kept until the measure changes (a resize), so adding one line to a
// long list measures only that line. New lines come in at the top: adding one there, and
// finding a line by its uid, cost the same however many lines the list holds.
class TMessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using TMeasure = std::function<int(const QString& text)>;

    explicit TMessageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QString& Text(int row) const { return m_lines[size_t(row)].text; }
    const TNItem& Item(int row) const { return m_lines[size_t(row)].item; }
    bool Blinks(int row) const { return m_lines[size_t(row)].blinks; }
    void InsertLine(int row, const QString& text, const TNItem& item);
    void UpdateLine(int row, const QString& text, const TNItem& item);
    void Clear();
    // Orders the lines by their texts; each keeps its record, height and selection.
    void Sort(const std::function<bool(const QString& a, const QString& b)>& less);
    // The top-most line with this uid; -1 when there is none. An empty uid matches no line.
    int FindUid(const QString& uid) const;

    void SetMeasure(TMeasure measure);
    // Forgets every height: all lines are measured again.
    void RemeasureAll();
    int MeasureCount() const { return m_measureCount; }

private:
    struct Line {
        QString text;
        TNItem item;
        bool blinks = false;
        mutable int height = -1;
    };
    static Line MakeLine(const QString& text, const TNItem& item);
    void RebuildUidIndex() const;

    std::deque<Line> m_lines;
    // Uid -> number of the top-most line with it. A line's number is its row plus m_firstNumber;
    // lines added at the top take the number below the first, so no other number changes.
    // Any other change to the rows or uids builds the index again on the next search.
    mutable QHash<QString, qint64> m_uidIndex;
    mutable bool m_uidIndexStale = false;
    qint64 m_firstNumber = 0;
    TMeasure m_measure;
    mutable int m_measureCount = 0;
};

} // namespace qn
