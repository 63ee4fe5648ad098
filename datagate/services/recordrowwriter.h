#pragma once

#include "wire/fieldtype.h"
#include "wire/structlist.h"

#include <QVariant>
#include <QVector>

#include <vector>

namespace qn {

class TAdsDataSet;
class TAdsField;
struct TAdsStoredValue;
class TXWriter;

// The value of a field as the record stream wants it for an entry's type.
QVariant StreamValue(const TAdsField& field, qint32 type);

// Writes the current row of a data set as one record of a record stream: the structure's
// entries are its fields, each value as StreamValue gives it for the entry's type, null where
// the data set lacks the field. Values are written from where the data set stores them; only
// those that need a conversion (a number as text, an amount, ...) go through the field.
class TRecordRowWriter {
public:
    // fields: per structure entry, the data set's field or null.
    TRecordRowWriter(const TStructList& structure, const std::vector<TAdsField*>& fields, TAdsDataSet& dataSet);

    void Write(TXWriter& writer);
    // The data set's fields (by index) whose values the records hold.
    QVector<int> FieldsWritten() const;

private:
    struct TEntry {
        TFieldType type;
        const TAdsField* field;
    };

    TAdsDataSet& m_dataSet;
    std::vector<TEntry> m_entries;
    int m_columns = 0; // stored values a row is read up to
    std::vector<TAdsStoredValue> m_values;
};

} // namespace qn
