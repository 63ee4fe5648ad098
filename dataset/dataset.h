#pragma once

#include "dataset/databaseerror.h"
#include "dataset/datalink.h"
#include "dataset/datasetstate.h"
#include "dataset/field.h"
#include "dataset/recordbuffer.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace qn {

// The data set every table of the suite builds on: fields, states, a cursor with one
// current record buffer, bookmarks, Locate, blobs, the before and after events and the
// notification of bound controls. A descendant supplies the rows through the Internal*
// operations; this class keeps the rules of which operation is allowed when.
class TDataSet {
public:
    using TNotify = std::function<void(TDataSet&)>;
    using TErrorEvent = std::function<TDataAction(TDataSet&, const EDatabaseError&)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Structure. Field definitions and calculated fields can change only while closed;
    // opening makes one data field per definition, then the calculated fields.
    const QList<TFieldDef>& FieldDefs() const { return m_fieldDefs; }
    void SetFieldDefs(QList<TFieldDef> defs);
    void AddCalculatedField(TFieldDef def);
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField& Fields(int index) const { return *m_fields.at(static_cast<size_t>(index)); }
    // Case-insensitive, through a hash filled on open; nullptr when absent.
    TField* FindField(const QString& name) const;
    TField& FieldByName(const QString& name) const;

    // Open and close.
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return m_state; }
    bool ReadOnly = false;
    // Set while rows are read from a stream: read-only fields then accept values.
    bool IsLoading() const { return m_loading; }

    // Cursor.
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return !m_hasRecord && m_state != dsInsert; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    int RecNo();
    void SetRecNo(int recNo);
    int RecordCount() const;

    // Changes.
    bool Modified() const { return m_modified; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a changed edit, cancels an unchanged one.
    void CheckBrowseMode();

    // Bookmarks: a missing bookmark (index -1) marks "no row".
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    virtual bool BookmarkValid(const TBookmark& bookmark) const = 0;
    static int CompareBookmarks(const TBookmark* a, const TBookmark* b);

    // Key fields separated by ";"; with several keys, keyValues is a list of values.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});

    // Controls.
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Events.
    TNotify BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete,
        BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
    TErrorEvent OnPostError, OnEditError, OnDeleteError;

    // Field access, used by TField.
    QVariant GetFieldValue(const TField& field) const
    {
        // Browsing a row, the common case, without the state switch.
        const TRecordBuffer* buffer = m_state == dsBrowse ? (m_hasRecord ? &m_buffer : nullptr) : ActiveRecordBuffer();
        return buffer == nullptr ? QVariant() : buffer->values.value(field.Index());
    }
    void SetFieldValue(TField& field, const QVariant& value);
    // A blob stream's write into the active buffer, announced later by NotifyFieldChange.
    void StoreBlob(const TField& field, const QVariant& value);
    void NotifyFieldChange(const TField& field)
    {
        FieldChanged(field);
        DataEvent(deFieldChange, &field);
    }
    // The buffer the fields read from now: the active one, the one being calculated, or
    // nullptr (browse on an empty data set, closed).
    const TRecordBuffer* ActiveRecordBuffer() const;

protected:
    // Rows of the descendant.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual void InternalFirst() = 0; // before the first row
    virtual void InternalLast() = 0; // after the last row
    // Fills buffer (values, bookmark, flag) with the row the mode names and moves there.
    virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) = 0;
    virtual void InternalSetToRecord(const TRecordBuffer& buffer) = 0;
    virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
    // Stores the active buffer: over the current row in edit state, as a new row in insert.
    virtual void InternalPost(const TRecordBuffer& buffer) = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalCancel() {}
    virtual void InternalEdit() {}
    virtual int GetRecordCount() const = 0;
    virtual int GetRecNo() const = 0;
    // True when the cursor moved to the row.
    virtual bool SetRecNoInternal(int recNo) = 0;
    // Checks made on open, before InternalOpen.
    virtual void OpenCursor() {}

    void SetLoading(bool loading) { m_loading = loading; }
    // Re-reads the active buffer from the descendant's current row.
    void Resync();
    void DataEvent(TDataEvent event, const TField* field = nullptr);
    void CheckActive() const;
    void CheckInactive() const;
    void CalculateFields(TRecordBuffer& buffer);
    TRecordBuffer& ActiveBuffer() { return m_buffer; }
    bool HasRecord() const { return m_hasRecord; }
    // Runs a changing operation under its error event.
    void CheckOperation(const std::function<void()>& operation, const TErrorEvent& onError);
    void Fire(const TNotify& event) { if (event) event(*this); }

    // The events a descendant may wrap (to track changes); each fires its event.
    virtual void DoBeforeInsert() { Fire(BeforeInsert); }
    virtual void DoBeforeEdit() { Fire(BeforeEdit); }
    virtual void DoBeforePost() { Fire(BeforePost); }
    virtual void DoAfterPost() { Fire(AfterPost); }
    virtual void DoBeforeCancel() { Fire(BeforeCancel); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }
    // A data field's value in the active buffer was changed (by a write or a blob stream).
    virtual void FieldChanged(const TField& field) { Q_UNUSED(field); }

private:
    void SetState(TDataSetState state);
    void CreateFields();
    void DestroyFields();
    void InitRecord(TRecordBuffer& buffer) const;
    void BeginInsertAppend();
    void EndInsertAppend();
    bool RowMatches(const std::vector<TField*>& keys, const QVariantList& values, TLocateOptions options);

    QList<TFieldDef> m_fieldDefs;
    QList<TFieldDef> m_calculatedDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, TField*> m_fieldCache;
    std::vector<TDataLink*> m_links;

    TDataSetState m_state = dsInactive;
    TRecordBuffer m_buffer;
    TRecordBuffer m_savedBuffer; // the row shown before edit or insert, for Cancel
    bool m_savedHasRecord = false;
    TRecordBuffer* m_calcBuffer = nullptr;
    bool m_hasRecord = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_loading = false;
    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    bool m_pendingChange = false;
};

} // namespace qn
