/*
 * Parses a record template into literal and field pieces in one pass over its characters, and
 * fills the pieces from a record. The format function is looked up while parsing, so a parsed list
 * keeps the functions that were registered when it was parsed.
 */
#include "uikit/dragimage/recordtemplate.h"

namespace qn {

namespace {
constexpr int kMaxFunctionName = 100;
}

QList<TTemplatePiece> ParseRecordTemplate(const QString& templ)
{
    QList<TTemplatePiece> pieces;
    QString name;
    bool inField = false;
    // Literal text is added to the last piece when that piece is a literal; otherwise a new piece
    // starts. Text between fields therefore makes one piece.
    auto literal = [&]() -> TTemplatePiece& {
        if (pieces.isEmpty() || pieces.back().isField)
            pieces.append(TTemplatePiece {});
        return pieces.back();
    };
    for (const QChar ch : templ) {
        // A "[" inside a field becomes part of the field's name.
        if (ch == u'[' && !inField) {
            inField = true;
            name.clear();
        } else if (ch == u']' && inField) {
            inField = false;
            TTemplatePiece field;
            field.isField = true;
            field.field = name;
            if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
                field.field = name.left(equals);
                // For "DATE=FormatDate" the field is "DATE" and the function name is "FormatDate",
                // cut to 100 characters. An unregistered name leaves the format empty.
                field.format = FindFormatFunction(name.mid(equals + 1, kMaxFunctionName));
            }
            pieces.append(field);
        } else if (inField) {
            name += ch;
        } else {
            literal().literal += ch;
        }
    }
    // An unclosed field at the end is dropped, because its name is never appended.
    return pieces;
}

QString FillRecordTemplate(const QString& templ, const ITemplateRecord& record, const QString& fallbackField)
{
    return FillRecordPieces(ParseRecordTemplate(templ), record, fallbackField);
}

QString FillRecordPieces(const QList<TTemplatePiece>& pieces, const ITemplateRecord& record, const QString& fallbackField)
{
    // Only a template with no pieces at all, such as "" or "[NAME", uses the fallback field.
    if (pieces.isEmpty() && !fallbackField.isEmpty())
        return record.FieldText(fallbackField);
    QString text;
    for (const TTemplatePiece& piece : pieces) {
        if (!piece.isField) {
            text += piece.literal;
            continue;
        }
        const std::optional<QVariant> value = record.FieldValue(piece.field);
        // An unknown field adds nothing to the text.
        if (!value)
            continue;
        // The format function gets the field's value; without one, the record's own text for the
        // field is used.
        text += piece.format ? piece.format(*value) : record.FieldText(piece.field);
    }
    return text;
}

} // namespace qn
