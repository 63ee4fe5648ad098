#pragma once

#include "datagate/engine/adscatalog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qn {

class TAdsDataSet;

// One field of a data set's current row, with typed access. Date-times are day numbers
// (days since 30.12.1899). Text of a sized text field is cut to its size.
class TAdsField {
public:
    TAdsField(TAdsDataSet* owner, int index, TAdsFieldDef def);

    const QString& FieldName() const { return m_def.name; }
    TAdsFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    int Index() const { return m_index; }

    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear();

    QString AsString() const;
    void SetAsString(const QString& value);
    qint64 AsInteger() const;
    void SetAsInteger(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    double AsDateTime() const;
    void SetAsDateTime(double days);
    double AsCurrency() const;
    void SetAsCurrency(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // Memo text as lines (stored with CR LF between them).
    QStringList AsLines() const;
    void SetAsLines(const QStringList& lines);

    // The value as the engine stores it for this field's type; raises for a text that is no
    // number where a number is needed.
    static QVariant Normalize(const TAdsFieldDef& def, const QVariant& value);
    static bool SameValue(const QVariant& stored, const QVariant& wanted);

private:
    TAdsDataSet* m_owner;
    int m_index;
    TAdsFieldDef m_def;
};

} // namespace qn
