/*
 * Exposes one stored row to the template code. Fields are looked up by name in the field list,
 * values come straight from the row, and texts come through FieldValueText; FieldText escapes that
 * text for mini-HTML.
 */
#include "phonedesk/databinding/rowrecord.h"

#include "dataset/recorddata.h"
#include "foundation/text/minihtmlescape.h"

namespace qn {

int TRowRecord::IndexOf(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Names match regardless of case, and the first match wins; a field whose index lies
        // beyond the row's values counts as missing.
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i < m_row.Values.size() ? i : -1;
    }
    return -1;
}

std::optional<QVariant> TRowRecord::FieldValue(const QString& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return std::nullopt;
    return m_row.Values[index];
}

QString TRowRecord::PlainText(const QString& name) const
{
    const int index = IndexOf(name);
    // An unknown field gives an empty text.
    return index < 0 ? QString() : FieldValueText(m_fields[index].type, m_row.Values[index]);
}

QString TRowRecord::FieldText(const QString& name) const
{
    return EscapeMiniHtml(PlainText(name));
}

} // namespace qn
