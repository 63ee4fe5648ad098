#pragma once

#include "dataset/field.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace qn {

class TRecordData;

// What dragging rows out carries: each row's drag text, and a record set of some of its
// fields (texts of at most kDragFieldSize characters) for the drag record.
struct TRecordDragFields {
    static constexpr int kDragFieldSize = 255;
    QStringList storedFields;
    QString textField;
};

struct TRecordDragContent {
    QStringList texts;
    QByteArray stream; // a record stream of the rows taken
    int rows = 0;
};

// The record set a drag carries: the named fields as texts of at most kDragFieldSize
// characters, one record per row of texts, in the binary record stream.
QByteArray WriteDragRecordSet(const QStringList& fieldNames, const QList<QStringList>& rows);

// The drag content of the rows, in their order. A row is taken only while the record stream
// stays within maxBytes, so a huge selection stops at the record's size and loads no further
// rows; rows that cannot be read are skipped.
TRecordDragContent CollectDragRecords(const QList<int>& rows,
                                      const std::function<std::shared_ptr<TRecordData>(int row)>& rowAt,
                                      const QList<TFieldDef>& sourceFields, const TRecordDragFields& dragFields,
                                      qsizetype maxBytes);

} // namespace qn
