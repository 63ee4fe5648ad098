#pragma once

#include "wire/fieldtype.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QVariant>

#include <vector>

namespace qn {

// The message table rows of one notification: of each record its newest version, deleted
// records skipped, at most a limit of rows taken, then ordered by DATE (oldest first, equal
// dates in stream order). A stream that breaks off keeps the rows read before.
class TMessageRows {
public:
    static constexpr int kLoadLimit = 100;

    TMessageRows() = default;
    TMessageRows(QList<TFieldDef> fields, QByteArrayView stream, int loadLimit = kLoadLimit);

    int Count() const { return int(m_rows.size()); }
    // Values by field name (letters compared without case); a field the rows lack, or a
    // null value, reads as empty text or 0.
    QString Text(int row, const QString& field) const;
    double Number(int row, const QString& field) const;
    qint32 Integer(int row, const QString& field) const;
    // False when the stream broke off (rows read before it are kept).
    bool Complete() const { return m_complete; }

private:
    QVariant Value(int row, const QString& field) const;

    QHash<QString, int> m_index; // upper-case name -> field position
    std::vector<QVariantList> m_rows;
    bool m_complete = true;
};

} // namespace qn
