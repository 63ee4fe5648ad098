/*
 * Implements the base data set's rules around one active record buffer. Opening builds the fields
 * and reads the first row; every cursor move asks the descendant's GetRecord for a row, fills its
 * calculated fields and makes it the active buffer. Edit, Insert and Append copy the shown buffer
 * into m_savedBuffer so Cancel can bring it back, while Post and Delete run the descendant's
 * operation under CheckOperation and then Resync from wherever the descendant's cursor ends up.
 * Every change goes to the data links through DataEvent, which holds changes back while controls
 * are disabled. Cursor and change calls need an open data set, and each one first posts or cancels
 * a pending edit through CheckBrowseMode.
 */
#include "dataset/dataset.h"

#include <algorithm>

namespace qn {

namespace {

// The single key used both to fill m_fieldCache and to look it up, so "name" finds the field
// "NAME".
QString FoldName(const QString& name)
{
    return name.toUpper();
}

} // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() = default;

void TDataSet::SetFieldDefs(QList<TFieldDef> defs)
{
    // Fields are made from these definitions only on the next open, so changing them while open
    // would leave the field list out of step.
    CheckInactive();
    m_fieldDefs = std::move(defs);
}

void TDataSet::AddCalculatedField(TFieldDef def)
{
    CheckInactive();
    m_calculatedDefs.append(std::move(def));
}

TField* TDataSet::FindField(const QString& name) const
{
    // The cache is filled only by CreateFields and emptied on close, so a closed data set finds no
    // field at all.
    const auto it = m_fieldCache.constFind(FoldName(name));
    return it == m_fieldCache.cend() ? nullptr : it.value();
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (field == nullptr)
        throw EDatabaseError(DataSetText::FieldNotFound(name));
    return *field;
}

// Data fields get indexes 0 up to the definition count minus one, and calculated fields follow
// them. CalculateFields and Post depend on this split. Each index is FieldCount() before the push,
// so it equals the field's position. With two equal names, the later insert replaces the hash
// entry, and lookup returns the later field.
void TDataSet::CreateFields()
{
    m_fields.clear();
    m_fieldCache.clear();
    for (const TFieldDef& def : std::as_const(m_fieldDefs))
        m_fields.push_back(std::make_unique<TField>(*this, def, fkData, FieldCount()));
    for (const TFieldDef& def : std::as_const(m_calculatedDefs))
        m_fields.push_back(std::make_unique<TField>(*this, def, fkCalculated, FieldCount()));
    for (const auto& field : m_fields)
        m_fieldCache.insert(FoldName(field->FieldName()), field.get());
}

void TDataSet::DestroyFields()
{
    m_fieldCache.clear();
    m_fields.clear();
}

// Opening runs OpenCursor, CreateFields and InternalOpen in that order. If any of them throws, the
// fields are dropped and the state goes straight back to dsInactive without a state event, and
// then the error is rethrown. Closing cancels a pending edit and never posts it.
void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        Fire(BeforeOpen);
        SetState(dsOpening);
        try {
            OpenCursor();
            CreateFields();
            InternalOpen();
        } catch (...) {
            DestroyFields();
            m_state = dsInactive;
            throw;
        }
        // The state must be dsBrowse before First, because First's CheckBrowseMode needs an active
        // data set.
        SetState(dsBrowse);
        m_bof = m_eof = true;
        m_hasRecord = false;
        First();
        Fire(AfterOpen);
    } else {
        Fire(BeforeClose);
        if (m_state == dsEdit || m_state == dsInsert)
            Cancel();
        InternalClose();
        m_hasRecord = false;
        m_buffer = {};
        m_savedBuffer = {};
        // Links hear the deUpdateState for the close while the fields still exist; they are
        // destroyed only after that.
        SetState(dsInactive);
        DestroyFields();
        m_bof = m_eof = true;
        Fire(AfterClose);
    }
}

// Each real state change clears m_modified, so a new edit or insert starts unmodified. Setting the
// state it already has sends no event.
void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_modified = false;
    DataEvent(deUpdateState);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(DataSetText::DataSetClosed());
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(DataSetText::DataSetOpen());
}

// Values only ever grow to the field count. The calculated slots, which start at the definition
// count, are cleared before each run. While OnCalcFields runs, state dsCalcFields and m_calcBuffer
// send field reads and writes to this buffer rather than the active one. The previous pointer and
// state are saved and restored, on an exception as well, so a nested calculation gives back the
// outer one.
void TDataSet::CalculateFields(TRecordBuffer& buffer)
{
    const int fieldCount = FieldCount();
    if (buffer.values.size() < fieldCount)
        buffer.values.resize(fieldCount);
    for (int i = static_cast<int>(m_fieldDefs.size()); i < fieldCount; ++i)
        buffer.values.Set(i, QVariant());
    if (!OnCalcFields)
        return;
    TRecordBuffer* savedBuffer = m_calcBuffer;
    const TDataSetState savedState = m_state;
    m_calcBuffer = &buffer;
    m_state = dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_calcBuffer = savedBuffer;
        m_state = savedState;
        throw;
    }
    m_calcBuffer = savedBuffer;
    m_state = savedState;
}

// A failed read of the descendant's current row leaves the data set showing no row, with both Bof
// and Eof true.
void TDataSet::Resync()
{
    TRecordBuffer buffer;
    if (GetRecord(buffer, gmCurrent) == grOK) {
        CalculateFields(buffer);
        m_buffer = std::move(buffer);
        m_hasRecord = true;
        m_bof = m_eof = false;
    } else {
        m_hasRecord = false;
        m_buffer = {};
        m_bof = m_eof = true;
    }
    DataEvent(deDataSetChange);
}

// InternalFirst moves before the first row, so reading gmNext returns the first row. Bof is always
// true afterwards, and Eof is true only when there was no row to read.
void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    InternalFirst();
    TRecordBuffer buffer;
    m_hasRecord = GetRecord(buffer, gmNext) == grOK;
    if (m_hasRecord) {
        CalculateFields(buffer);
        m_buffer = std::move(buffer);
    } else {
        m_buffer = {};
    }
    m_bof = true;
    m_eof = !m_hasRecord;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

// Mirrors First: InternalLast moves after the last row, and gmPrior reads it.
void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    InternalLast();
    TRecordBuffer buffer;
    m_hasRecord = GetRecord(buffer, gmPrior) == grOK;
    if (m_hasRecord) {
        CalculateFields(buffer);
        m_buffer = std::move(buffer);
    } else {
        m_buffer = {};
    }
    m_eof = true;
    m_bof = !m_hasRecord;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

// Returns the signed number of rows actually moved. A call with distance zero, or a move toward an
// edge already reached, fires no events and returns 0. Each step repositions the descendant on the
// shown row before reading, so each read counts from the row the user sees. Example: on row 2 of
// 3, MoveBy(-5) reads row 1 and then fails, which sets Bof and returns -1.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        Fire(BeforeScroll);
        m_bof = m_eof = false;
        const TGetMode mode = distance > 0 ? gmNext : gmPrior;
        const int step = distance > 0 ? 1 : -1;
        while (distance != 0) {
            InternalSetToRecord(m_buffer);
            TRecordBuffer buffer;
            if (GetRecord(buffer, mode) != grOK) {
                (distance > 0 ? m_eof : m_bof) = true;
                break;
            }
            CalculateFields(buffer);
            m_buffer = std::move(buffer);
            distance -= step;
            moved += step;
        }
        DataEvent(deDataSetScroll);
        Fire(AfterScroll);
    }
    return moved;
}

int TDataSet::RecNo()
{
    CheckActive();
    // The descendant is repositioned only for a stored row being browsed or edited; an inserted
    // buffer is not a stored row.
    if (m_hasRecord && m_buffer.flag == bfCurrent && (m_state == dsBrowse || m_state == dsEdit))
        InternalSetToRecord(m_buffer);
    return GetRecNo();
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    // An out-of-range number makes SetRecNoInternal return false, so the cursor stays put and only
    // BeforeScroll has fired.
    if (SetRecNoInternal(recNo)) {
        Resync();
        Fire(AfterScroll);
    }
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return GetRecordCount();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // m_modified is set only by changes to data fields, so an edit that touched only calculated
    // fields is cancelled, not posted.
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Repeats the operation as long as the handler answers with anything other than daFail or daAbort.
// With no handler, the original error is rethrown. daAbort turns the error into a silent EAbort.
// Only EDatabaseError is caught; any other exception passes through.
void TDataSet::CheckOperation(const std::function<void()>& operation, const TErrorEvent& onError)
{
    for (;;) {
        try {
            operation();
            return;
        } catch (const EDatabaseError& error) {
            const TDataAction action = onError ? onError(*this, error) : daFail;
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort();
        }
    }
}

void TDataSet::Edit()
{
    // Calling Edit while already editing or inserting does nothing. With no row, Edit becomes an
    // Insert, which checks ReadOnly on its own.
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (!m_hasRecord) {
        Insert();
        return;
    }
    if (ReadOnly)
        throw EDatabaseError(DataSetText::DataSetReadOnly());
    DoBeforeEdit();
    InternalSetToRecord(m_buffer);
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    // The copy is taken after InternalEdit succeeds, and Cancel restores it.
    m_savedBuffer = m_buffer;
    m_savedHasRecord = true;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

// The new buffer holds one null value per field and has the bfInserted flag; Append changes the
// flag to bfEOF.
void TDataSet::InitRecord(TRecordBuffer& buffer) const
{
    buffer.values = QVariantList(FieldCount());
    buffer.bookmark = { -2, -2 };
    buffer.flag = bfInserted;
}

// BeforeInsert fires before BeforeScroll. The shown row and whether one existed are kept so Cancel
// can restore both.
void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    if (ReadOnly)
        throw EDatabaseError(DataSetText::DataSetReadOnly());
    DoBeforeInsert();
    Fire(BeforeScroll);
    m_savedBuffer = m_buffer;
    m_savedHasRecord = m_hasRecord;
}

// OnNewRecord runs in dsInsert so it can set default values. m_modified is cleared afterwards, so
// a record holding only defaults is cancelled rather than posted by CheckBrowseMode. An exception
// from OnNewRecord cancels the insert.
void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        Cancel();
        throw;
    }
    m_modified = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // The descendant sits on the shown row so the new row goes in front of it, or at the start
    // when the data set is empty.
    if (m_hasRecord)
        InternalSetToRecord(m_buffer);
    else
        InternalFirst();
    InitRecord(m_buffer);
    m_bof = m_eof = false;
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    InternalLast();
    InitRecord(m_buffer);
    m_buffer.flag = bfEOF;
    m_bof = m_eof = false;
    EndInsertAppend();
}

void TDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Only data fields are checked for a required value, and read-only ones are skipped. The error
    // is thrown before BeforePost, so the data set stays in edit or insert.
    for (int i = 0; i < static_cast<int>(m_fieldDefs.size()); ++i) {
        TField& field = Fields(i);
        if (field.Required && !field.ReadOnly && field.IsNull())
            throw EDatabaseError(DataSetText::FieldRequired(field.DisplayName()));
    }
    DoBeforePost();
    // In edit, the descendant is placed on the row as it was before editing, which is the row the
    // post overwrites.
    if (m_state == dsEdit)
        InternalSetToRecord(m_savedBuffer);
    CheckOperation([this] { InternalPost(m_buffer); }, OnPostError);
    m_savedBuffer = {};
    SetState(dsBrowse);
    // Resync shows whatever row the descendant is left on after InternalPost.
    Resync();
    DoAfterPost();
}

void TDataSet::Cancel()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DoBeforeCancel();
    InternalCancel();
    // The buffer saved by Edit, Insert or Append comes back, and the descendant is repositioned
    // only if a row was shown.
    m_buffer = std::move(m_savedBuffer);
    m_savedBuffer = {};
    m_hasRecord = m_savedHasRecord;
    if (m_hasRecord)
        InternalSetToRecord(m_buffer);
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // In insert there is no stored row yet, so Delete just drops the new record.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (!m_hasRecord)
        throw EDatabaseError(DataSetText::DataSetEmpty());
    if (ReadOnly)
        throw EDatabaseError(DataSetText::DataSetReadOnly());
    DoBeforeDelete();
    Fire(BeforeScroll);
    // While editing, the stored row is located through the buffer saved before editing.
    InternalSetToRecord(m_state == dsEdit ? m_savedBuffer : m_buffer);
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    m_savedBuffer = {};
    SetState(dsBrowse);
    Resync();
    DoAfterDelete();
    Fire(AfterScroll);
}

TBookmark TDataSet::GetBookmark() const
{
    // An inserted or appended buffer is not a stored row, so it gives the empty bookmark.
    if (!m_hasRecord || m_buffer.flag != bfCurrent)
        return {};
    return m_buffer.bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(DataSetText::DataSetEmpty());
    Fire(BeforeScroll);
    InternalGotoBookmark(bookmark);
    Resync();
    Fire(AfterScroll);
}

// Null sorts before non-null, and two nulls compare equal. Otherwise only the index counts, and
// the result is -1, 0 or 1. Example: (null, onB) gives 0 - 1 = -1.
int TDataSet::CompareBookmarks(const TBookmark* a, const TBookmark* b)
{
    if (a == nullptr || b == nullptr)
        return (a != nullptr) - (b != nullptr);
    return (a->index > b->index) - (a->index < b->index);
}

// Expects at least as many values as keys, which Locate checks. Strings are compared as text. With
// loPartialKey the row text is cut to the key's length: "Bertram" becomes "Ber" and matches "Ber",
// but "Carla" against "Carlas" stays unequal. Any other key is converted to the field's type
// first, so "2" matches the integer 2.
bool TDataSet::RowMatches(const std::vector<TField*>& keys, const QVariantList& values, TLocateOptions options)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const TField& field = *keys[i];
        const QVariant& key = values.at(static_cast<qsizetype>(i));
        if (field.DataType() == ftString) {
            QString text = field.AsString();
            const QString keyText = key.toString();
            if (options.testFlag(loPartialKey))
                text.truncate(keyText.size());
            const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (text.compare(keyText, cs) != 0)
                return false;
        } else if (field.Value() != TField::ToFieldValue(field.DataType(), key)) {
            return false;
        }
    }
    return true;
}

// A single key uses keyValues as it stands; several keys need a list with at least one value per
// key. BeforeScroll fires even when there is no row or when the current row already matches;
// AfterScroll fires only after a scan finds a row.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    std::vector<TField*> keys;
    for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
        keys.push_back(&FieldByName(name.trimmed()));
    const QVariantList values = keys.size() == 1 ? QVariantList{ keyValues } : keyValues.toList();
    if (keys.empty() || values.size() < static_cast<qsizetype>(keys.size()))
        throw EDatabaseError(DataSetText::FieldNotFound(keyFields));
    Fire(BeforeScroll);
    if (!m_hasRecord)
        return false;
    if (RowMatches(keys, values, options))
        return true;
    // Search through the active buffer with controls disabled; the shown row comes back
    // when nothing matches.
    DisableControls();
    const TRecordBuffer shown = m_buffer;
    bool found = false;
    try {
        InternalFirst();
        // Rows are read straight into the active buffer, so a match needs no further copy; a miss
        // puts the shown row back and repositions the descendant.
        while (!found && GetRecord(m_buffer, gmNext) == grOK) {
            CalculateFields(m_buffer);
            found = RowMatches(keys, values, options);
        }
    } catch (...) {
        m_buffer = shown;
        EnableControls();
        throw;
    }
    if (found) {
        m_bof = m_eof = false;
    } else {
        m_buffer = shown;
        if (BookmarkValid(m_buffer.bookmark))
            InternalSetToRecord(m_buffer);
    }
    EnableControls();
    if (found) {
        DataEvent(deDataSetChange);
        Fire(AfterScroll);
    }
    return found;
}

void TDataSet::AddDataLink(TDataLink* link)
{
    m_links.push_back(link);
}

void TDataSet::RemoveDataLink(TDataLink* link)
{
    // Removes every copy of the link. Links are not owned.
    std::erase(m_links, link);
}

void TDataSet::DisableControls()
{
    // Calls nest; the state at the outermost call is remembered for EnableControls.
    if (m_disableCount++ == 0) {
        m_disableState = m_state;
        m_pendingChange = false;
    }
}

void TDataSet::EnableControls()
{
    // An extra call at zero is ignored. The last release sends deUpdateState if the state changed,
    // then one deDataSetChange if any other event was held back, however many there were.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_state != m_disableState)
        DataEvent(deUpdateState);
    if (m_pendingChange) {
        m_pendingChange = false;
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEvent event, const TField* field)
{
    // Changes to calculated fields do not mark the record modified.
    if (event == deFieldChange && field != nullptr && field->FieldKind() == fkData)
        m_modified = true;
    if (m_disableCount > 0) {
        m_pendingChange = m_pendingChange || event != deUpdateState;
        return;
    }
    // The list is copied so a link can add or remove links while it is being notified.
    const std::vector<TDataLink*> links = m_links;
    for (TDataLink* link : links)
        link->DataEvent(event, field);
}

const TRecordBuffer* TDataSet::ActiveRecordBuffer() const
{
    // Returns nullptr for browse on an empty data set and for every state not listed here, such as
    // closed.
    switch (m_state) {
    case dsBrowse:
        return m_hasRecord ? &m_buffer : nullptr;
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsNewValue:
    case dsInternalCalc:
        return &m_buffer;
    case dsCalcFields:
        return m_calcBuffer;
    default:
        return nullptr;
    }
}

void TDataSet::SetFieldValue(TField& field, const QVariant& value)
{
    // Browse is not among the writable states, so a write while browsing fails even for calculated
    // fields.
    static constexpr TDataSetState kWritable[] = { dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsInternalCalc };
    if (std::find(std::begin(kWritable), std::end(kWritable), m_state) == std::end(kWritable))
        throw EDatabaseError(DataSetText::NotEditing());
    // Data fields cannot be written during calculation or filtering. Read-only ones accept a value
    // only while loading or in dsSetKey.
    if (field.FieldKind() == fkData) {
        if (m_state == dsCalcFields || m_state == dsFilter)
            throw EDatabaseError(DataSetText::NotEditing());
        if (!m_loading && field.ReadOnly && m_state != dsSetKey)
            throw EDatabaseError(DataSetText::FieldReadOnly(field.DisplayName()));
    }
    // OnValidate sees the value before it is stored and can reject it by throwing.
    if (field.OnValidate)
        field.OnValidate(field, value);
    TRecordBuffer* buffer = m_state == dsCalcFields ? m_calcBuffer : &m_buffer;
    if (buffer->values.size() < FieldCount())
        buffer->values.resize(FieldCount());
    buffer->values.Set(field.Index(), value);
    // Writes during calculation, filtering or dsNewValue are not announced to the links.
    if (m_state != dsCalcFields && m_state != dsFilter && m_state != dsNewValue) {
        if (field.FieldKind() == fkData)
            FieldChanged(field);
        DataEvent(deFieldChange, &field);
    }
}

// Stores the value without validation or notification; the blob stream announces it later through
// NotifyFieldChange.
void TDataSet::StoreBlob(const TField& field, const QVariant& value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(DataSetText::NotEditing());
    if (m_buffer.values.size() < FieldCount())
        m_buffer.values.resize(FieldCount());
    m_buffer.values.Set(field.Index(), value);
}

} // namespace qn
