#pragma once

#include "dataset/field.h"
#include "uikit/dragimage/recordtemplate.h"

#include <QList>

namespace qn {

class TRecordData;

// One stored row seen as a template record: values by field name, texts escaped so that a
// name or number can never add markup of its own to the row it is filled into.
class TRowRecord : public ITemplateRecord {
public:
    TRowRecord(const QList<TFieldDef>& fields, const TRecordData& row) : m_fields(fields), m_row(row) {}

    std::optional<QVariant> FieldValue(const QString& name) const override;
    QString FieldText(const QString& name) const override;
    // The field's own text, not escaped.
    QString PlainText(const QString& name) const;

private:
    int IndexOf(const QString& name) const;

    const QList<TFieldDef>& m_fields;
    const TRecordData& m_row;
};

} // namespace qn
