#pragma once

#include "callpopup/notifyitem.h"

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace qn {

// The notifier's lines: mini-HTML texts with their records. Line heights are measured when
// first asked for and kept until the measure changes (a resize), so adding one line to a
// long list measures only that line.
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

    std::vector<Line> m_lines;
    TMeasure m_measure;
    mutable int m_measureCount = 0;
};

} // namespace qn
