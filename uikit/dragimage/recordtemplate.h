#pragma once

#include "uikit/dragimage/formatfunctions.h"

#include <QList>
#include <QString>

#include <optional>

namespace qn {

// The record a template is filled from: its fields by name.
class ITemplateRecord {
public:
    virtual ~ITemplateRecord() = default;
    // The field's value; none when the record has no such field.
    virtual std::optional<QVariant> FieldValue(const QString& name) const = 0;
    // The field's own text.
    virtual QString FieldText(const QString& name) const = 0;
};

// A record template: text in which "[" and "]" enclose a field name, optionally followed by
// "=" and a format function ("[DATE=FormatDate]"). Parsed into pieces: literal text, or a
// field with its format function.
struct TTemplatePiece {
    QString literal;
    QString field;         // empty: a literal piece
    TFormatFunction format; // empty: the field's own text
    bool isField = false;
};

QList<TTemplatePiece> ParseRecordTemplate(const QString& templ);

// The template filled from the record: literals as they stand, fields through their format
// function, an unregistered function giving the field's own text and an unknown field
// nothing. A template without pieces gives the fallback field's text when one is named.
QString FillRecordTemplate(const QString& templ, const ITemplateRecord& record, const QString& fallbackField = {});
// The same from a template parsed once for many records.
QString FillRecordPieces(const QList<TTemplatePiece>& pieces, const ITemplateRecord& record,
                         const QString& fallbackField = {});

} // namespace qn
