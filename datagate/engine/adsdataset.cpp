/*
 * Keeps a cursor over a data set's rows, with a row number and Bof/Eof flags bounded by
 * DoRowCount. Values are read lazily through two caches: the stored row from DoStoredRow, which
 * CurrentStored keeps per row, and the variant buffer that EnsureLoaded fills from it. Edit and
 * Insert turn the buffer into an edit, SetBufferValue marks the changed fields, and Post hands
 * buffer and marks to the write hooks. Each move first posts a pending edit, and ForgetStored
 * drops the stored row before storage may change.
 */
#include "datagate/engine/adsdataset.h"

#include "datagate/engine/adsdatabaseerror.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// True for empty text too; FindField's length shortcut relies on this per name.
bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

TAdsDataSet::TAdsDataSet(TAdsConnection* connection) : m_connection(connection) {}

TAdsDataSet::~TAdsDataSet() = default;

void TAdsDataSet::SetConnection(TAdsConnection* connection)
{
    // Another connection closes the data set first, so no rows of the previous one stay reachable.
    if (connection == m_connection)
        return;
    Close();
    m_connection = connection;
}

void TAdsDataSet::Open()
{
    if (Active())
        return;
    if (!m_connection)
        throw EADSDatabaseError(u"Keine Verbindung zugewiesen"_s);
    ForgetStored();
    m_defs = DoOpen();
    m_fields.clear();
    m_asciiNames.clear();
    ForgetFoundFields();
    for (int i = 0; i < m_defs.size(); ++i) {
        m_fields.push_back(std::make_unique<TAdsField>(this, i, m_defs.at(i)));
        m_asciiNames.push_back(IsAscii(m_defs.at(i).name));
    }
    // Browse is set before First, because First's CheckBrowseMode raises on an inactive data set.
    m_state = TState::Browse;
    m_loadedRow = -1;
    First();
}

void TAdsDataSet::Close()
{
    if (!Active())
        return;
    ForgetStored();
    DoClose();
    m_state = TState::Inactive;
    m_fields.clear();
    m_asciiNames.clear();
    ForgetFoundFields();
    m_defs.clear();
    m_row = -1;
    m_loadedRow = -1;
    m_bof = m_eof = true;
}

void TAdsDataSet::CheckActive() const
{
    if (!Active())
        throw EADSDatabaseError(u"Datenmenge ist geschlossen"_s);
}

void TAdsDataSet::CheckBrowseMode()
{
    CheckActive();
    // Navigation while editing posts the edit first; if Post raises, the move does not happen and
    // the edit stays.
    if (m_state == TState::Edit || m_state == TState::Insert)
        Post();
}

void TAdsDataSet::MoveTo(int row)
{
    // A cache stays only if it already belongs to the target row: with m_loadedRow 3, MoveTo(3)
    // keeps it and MoveTo(4) drops it. Callers set Bof and Eof.
    m_row = row;
    m_loadedRow = m_loadedRow == row ? row : -1;
    m_storedOf = m_storedOf == row ? row : -1;
    m_knownOf = m_knownOf == row ? row : -1;
}

void TAdsDataSet::ForgetStored()
{
    m_storedOf = -1;
    m_storedRow = {};
    m_knownOf = -1;
}

void TAdsDataSet::KnowStoredValue(int row, int field, const QVariant& value)
{
    m_knownOf = row;
    m_knownField = field;
    m_knownValue = value;
}

TAdsStoredRow TAdsDataSet::CurrentStored() const
{
    // The const_cast lets const readers fill the mutable cache through the non-const DoStoredRow.
    if (m_storedOf != m_row) {
        m_storedRow = const_cast<TAdsDataSet*>(this)->DoStoredRow(m_row);
        m_storedOf = m_row;
    }
    return m_storedRow;
}

void TAdsDataSet::First()
{
    CheckBrowseMode();
    // With 5 rows this gives row 0, Bof true and Eof false; with none, row -1 and both flags true.
    const int count = DoRowCount();
    MoveTo(count > 0 ? 0 : -1);
    m_bof = true;
    m_eof = count == 0;
}

void TAdsDataSet::Last()
{
    CheckBrowseMode();
    // With 5 rows this gives row 4 and Eof true; with none, row -1 and both flags true.
    const int count = DoRowCount();
    MoveTo(count - 1);
    m_eof = true;
    m_bof = count == 0;
}

void TAdsDataSet::Next()
{
    CheckBrowseMode();
    if (m_eof)
        return;
    if (m_row + 1 < DoRowCount()) {
        MoveTo(m_row + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void TAdsDataSet::Prior()
{
    CheckBrowseMode();
    if (m_bof)
        return;
    if (m_row > 0) {
        MoveTo(m_row - 1);
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void TAdsDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    const int count = DoRowCount();
    if (distance == 0 || count == 0)
        return;
    // Summed in 64 bits so that a large distance cannot overflow int. With 5 rows at row 3,
    // distance 4 gives 7, which is clamped to row 4 with Eof; distance -10 gives row 0 with Bof.
    const qint64 target = qint64(m_row) + distance;
    if (target >= count) {
        MoveTo(count - 1);
        m_eof = true;
        m_bof = false;
    } else if (target < 0) {
        MoveTo(0);
        m_bof = true;
        m_eof = false;
    } else {
        MoveTo(int(target));
        m_bof = m_eof = false;
    }
}

int TAdsDataSet::RecordCount() const
{
    return Active() ? DoRowCount() : 0;
}

int TAdsDataSet::RecNo() const
{
    return Active() && m_row >= 0 ? m_row + 1 : 0;
}

bool TAdsDataSet::Locate(const QString& field, const QVariant& value)
{
    CheckBrowseMode();
    TAdsField& target = FieldByName(field);
    ForgetStored();
    // The value is normalized first, so the text "7" for an integer field looks for the stored 7.
    const int row = DoLocate(target.Index(), TAdsField::Normalize(m_defs.at(target.Index()), value));
    if (row < 0)
        return false;
    // A located row is read afresh: another connection may have changed it.
    m_loadedRow = -1;
    MoveTo(row);
    m_bof = m_eof = false;
    return true;
}

void TAdsDataSet::Refresh()
{
    CheckBrowseMode();
    ForgetStored();
    const int row = DoRefresh(m_row);
    const int count = DoRowCount();
    m_loadedRow = -1;
    // The row DoRefresh returns is clamped: with 3 rows, 5 becomes 2 and -1 becomes 0. The count
    // check keeps qBound from getting an upper bound below 0.
    MoveTo(count == 0 ? -1 : qBound(0, row, count - 1));
    m_bof = m_eof = count == 0;
}

TAdsField* TAdsDataSet::FindField(const QString& name) const
{
    // ASCII names of different lengths never match, and a name as written needs no case-blind
    // comparison: most fields are passed over cheaply.
    const bool asciiName = IsAscii(name);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QString& candidate = m_fields[i]->FieldName();
        // Only when both names are ASCII can a length mismatch rule out a case-blind match.
        if (asciiName && m_asciiNames[i] && candidate.size() != name.size())
            continue;
        // The exact comparison comes first and is cheap; the first match in field order wins.
        if (candidate == name || candidate.compare(name, Qt::CaseInsensitive) == 0)
            return m_fields[i].get();
    }
    return nullptr;
}

const std::vector<TAdsField*>& TAdsDataSet::FindFields(const QStringList& names) const
{
    // Entries are nullptr for missing names; the returned vector is rebuilt in place when other
    // names are asked for.
    if (names != m_foundNames || m_foundFields.size() != size_t(names.size())) {
        m_foundFields.clear();
        for (const QString& name : names)
            m_foundFields.push_back(FindField(name));
        m_foundNames = names;
    }
    return m_foundFields;
}

void TAdsDataSet::ForgetFoundFields()
{
    m_foundNames.clear();
    m_foundFields.clear();
}

TAdsField& TAdsDataSet::FieldByName(const QString& name) const
{
    TAdsField* field = FindField(name);
    if (!field)
        throw EADSDatabaseError(u"Feld nicht gefunden: "_s + name);
    return *field;
}

void TAdsDataSet::EnsureLoaded() const
{
    // During Edit or Insert the buffer holds the unposted values and must not be overwritten by
    // stored ones.
    if (m_state == TState::Edit || m_state == TState::Insert || m_loadedRow == m_row)
        return;
    if (m_row < 0)
        m_buffer = QVector<QVariant>(m_defs.size());
    else
        m_buffer = CurrentStored().Values(int(m_defs.size()));
    m_loadedRow = m_row;
}

// What was read with other fields is forgotten, values held for the current row too (unless
// they are being edited).
void TAdsDataSet::LimitFieldReads(const QVector<int>& fields)
{
    if (fields == m_fieldReads)
        return;
    m_fieldReads = fields;
    ForgetStored();
    if (m_state == TState::Browse || m_state == TState::Inactive)
        m_loadedRow = -1;
    DoLimitFieldReads(fields);
}

TAdsStoredRow TAdsDataSet::StoredRow()
{
    CheckActive();
    if (m_state != TState::Browse || m_row < 0)
        return {};
    return CurrentStored();
}

QVariant TAdsDataSet::BufferValue(int field) const
{
    CheckActive();
    // A known value answers only in Browse, on the current row, before the buffer is loaded for
    // it. A field index outside the buffer reads null.
    if (field == m_knownField && m_knownOf == m_row && m_row >= 0 && m_state == TState::Browse && m_loadedRow != m_row)
        return m_knownValue;
    EnsureLoaded();
    return m_buffer.value(field);
}

void TAdsDataSet::SetBufferValue(int field, const QVariant& value)
{
    CheckActive();
    if (m_state != TState::Edit && m_state != TState::Insert)
        throw EADSDatabaseError(u"Datenmenge ist nicht im Bearbeitungsmodus"_s);
    m_buffer[field] = value;
    m_changed[field] = true;
}

void TAdsDataSet::Edit()
{
    CheckActive();
    if (m_state == TState::Edit || m_state == TState::Insert)
        return;
    if (m_row < 0)
        throw EADSDatabaseError(u"Kein Datensatz zum Bearbeiten"_s);
    ForgetStored();
    // DoEdit runs before the state changes, so the default hook's error leaves the set in Browse.
    // EnsureLoaded also runs while still in Browse, since in Edit it would skip loading.
    DoEdit(m_row);
    EnsureLoaded();
    m_changed = QVector<bool>(m_defs.size(), false);
    m_state = TState::Edit;
}

void TAdsDataSet::Insert()
{
    CheckBrowseMode();
    ForgetStored();
    DoEdit(-1);
    m_buffer = QVector<QVariant>(m_defs.size());
    m_changed = QVector<bool>(m_defs.size(), false);
    m_state = TState::Insert;
}

void TAdsDataSet::Post()
{
    CheckActive();
    // ForgetStored runs before the write, so a value made known with KnowStoredValue during
    // DoPostInsert for the new row survives the following MoveTo to that row.
    ForgetStored();
    if (m_state == TState::Insert) {
        // If a write hook raises, state and buffer stay unchanged, so the edit can be posted again
        // or cancelled.
        const int row = DoPostInsert(m_buffer, m_changed);
        m_state = TState::Browse;
        MoveTo(row);
    } else if (m_state == TState::Edit) {
        DoPostEdit(m_row, m_buffer, m_changed);
        m_state = TState::Browse;
    } else {
        return;
    }
    m_loadedRow = -1;
    m_bof = m_eof = false;
}

void TAdsDataSet::Cancel()
{
    CheckActive();
    m_state = TState::Browse;
    m_loadedRow = -1;
}

void TAdsDataSet::Delete()
{
    CheckActive();
    if (m_state == TState::Insert) {
        Cancel();
        return;
    }
    m_state = TState::Browse;
    if (m_row < 0)
        throw EADSDatabaseError(u"Kein Datensatz zum Löschen"_s);
    ForgetStored();
    DoDelete(m_row);
    const int count = DoRowCount();
    m_loadedRow = -1;
    // The position keeps its number, which now holds the following row, or moves to the new last
    // row: with 4 rows left, row 4 becomes 3 and row 2 stays 2.
    MoveTo(count == 0 ? -1 : qMin(m_row, count - 1));
    m_bof = m_eof = count == 0;
}

void TAdsDataSet::DoEdit(int)
{
    throw EADSDatabaseError(u"Datenmenge ist schreibgeschützt"_s);
}

int TAdsDataSet::DoPostInsert(const QVector<QVariant>&, const QVector<bool>&)
{
    throw EADSDatabaseError(u"Datenmenge ist schreibgeschützt"_s);
}

void TAdsDataSet::DoPostEdit(int, const QVector<QVariant>&, const QVector<bool>&)
{
    throw EADSDatabaseError(u"Datenmenge ist schreibgeschützt"_s);
}

void TAdsDataSet::DoDelete(int)
{
    throw EADSDatabaseError(u"Datenmenge ist schreibgeschützt"_s);
}

} // namespace qn
