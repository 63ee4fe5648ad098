#pragma once

#include "wire/fieldtype.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace qn {

class TDataSet;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// A stored value (the record stream's kind) as a field of the type shows it.
QString FieldValueText(TFieldType type, const QVariant& value);

// One column of a data set. Its value lives in the data set's current record buffer, so
// every read and write goes through the data set and its state rules.
class TField {
public:
    TField(TDataSet& dataSet, TFieldDef def, TFieldKind kind, int index);

    TDataSet& DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    const TFieldDef& Def() const { return m_def; }
    TFieldKind FieldKind() const { return m_kind; }
    // Position among the data set's fields (and in its record buffers).
    int Index() const { return m_index; }
    // 1-based number of the field definition; 0 for calculated and lookup fields.
    int FieldNo() const { return m_kind == fkData ? m_index + 1 : 0; }
    bool IsBlob() const { return IsBlobFieldType(m_def.type); }

    QString DisplayLabel;
    QString DisplayName() const { return DisplayLabel.isEmpty() ? m_def.name : DisplayLabel; }
    bool Required = false;
    bool ReadOnly = false;
    // Runs before a value is stored; may raise to refuse it.
    std::function<void(TField&, const QVariant&)> OnValidate;

    bool IsNull() const;
    // The stored value in the record stream's kind; invalid when null.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& text);
    qint32 AsInteger() const { return static_cast<qint32>(AsLargeInt()); }
    void SetAsInteger(qint32 value) { SetAsLargeInt(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    // For currency and BCD the amount, not the fixed-point value.
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const { return Value().toBool(); }
    void SetAsBoolean(bool value) { SetValue(value); }
    // Days since 1899-12-30.
    double AsDateTime() const { return Value().toDouble(); }
    void SetAsDateTime(double days) { SetValue(days); }
    // Blob and memo contents as ANSI bytes.
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& bytes);

    static bool IsBlobFieldType(TFieldType type) { return type >= ftBlob && type <= ftTypedBinary; }
    static bool IsTextFieldType(TFieldType type) { return type == ftString || type == ftFixedChar || type == ftWideString; }
    // Converts a value into the kind a field of this type stores; an empty text is null
    // for the text types.
    static QVariant ToFieldValue(TFieldType type, const QVariant& value);

private:
    TDataSet& m_dataSet;
    TFieldDef m_def;
    TFieldKind m_kind;
    int m_index;
};

} // namespace qn
