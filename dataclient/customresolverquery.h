#pragma once

#include "dataclient/seekmwquery.h"

#include <QHash>

#include <functional>
#include <vector>

namespace qn {

// Edit or delete on a query without its ID field.
class ECannotEditOrDelete : public Exception {
public:
    ECannotEditOrDelete() : Exception(QStringLiteral("edit or delete must have ID-Field")) {}
};

enum TResolveKind : quint8 { rkInsert = 0, rkEdit = 1, rkDelete = 2 };

// One change waiting to be written back: which row (record id), which fields (numbers from
// 1), what kind, and for a delete the row's ID value.
struct TResolveItem {
    QString uid;
    qint32 recordId = 0;
    QList<int> changedFields;
    TResolveKind kind = rkInsert;
    qint32 idValue = 0;
    int failedTries = 0; // requests for it the service answered with an error
    QString lastError;
};

// A query that writes its changes back through the SQL service: every insert, edit and
// delete becomes a resolve item, and after each post or delete the pending items go out as
// one "SAVEMESSAGE" (inserts and edits) and one "DELETEMESSAGE" request; the new
// autoincrement values of inserted rows come back into their ID field. A request that
// fails or gets no answer is reported in LastError() and its items stay for the next
// Resolve (sending again is safe: the service finds a new row it already stored by its
// UID); an item the service refused MaxResolveTries times is given up and kept with its
// error in AbandonedItems(). Unanswered requests are no tries: their items wait for the
// data connector however long it is away. Writing back is on only with the resolve flag (see
// TResolverMWQuery).
class TCustomResolverQuery : public TSeekMWQuery {
public:
    explicit TCustomResolverQuery(TIO* io);
    ~TCustomResolverQuery() override;

    bool ResolveOn = false;
    bool Flush = false; // sent as "FLUSH" with saves
    int ResolveTimeoutMs = kDefaultTimeoutMs;
    static constexpr int kDefaultMaxResolveTries = 5;
    int MaxResolveTries = kDefaultMaxResolveTries;

    // Sends the pending items; false when a request failed (its items stay pending).
    bool Resolve();
    // Batches: posts and deletes collect items until EndUpdate sends them together.
    void BeginUpdate() { m_batch = true; }
    bool EndUpdate();
    // Ends the batch and counts it as stored only when every row went out and an insert got its
    // id: else why not, a row given up included (which EndUpdate no longer reports once given up).
    QString EndUpdateConfirmed();
    const std::vector<TResolveItem>& PendingItems() const { return m_items; }
    const std::vector<TResolveItem>& AbandonedItems() const { return m_abandoned; }
    void ClearAbandonedItems() { m_abandoned.clear(); }
    virtual void ClearResolveItems();
    // Record id of the active row, -1 when there is none.
    qint32 GetCurrentRecordID() const;

    void LoadWithFormat(QIODevice* stream, TCustomStreamFormat& format) override;

protected:
    // Marks the active row as being changed (paged rows then stay put).
    virtual void PinCurrentRecord(bool pinned) { Q_UNUSED(pinned); }
    // After a resolve: rows without a pending item are free again.
    virtual void UnpinResolvedRows() {}
    // Index of the row with the record id, -1 when it is gone.
    // The position of every row by its record id (batches look up many rows at once).
    QHash<qint32, int> RowIndexes() const;

    void DoBeforeInsert() override;
    void DoBeforeEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeCancel() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void FieldChanged(const TField& field) override;

private:
    bool Tracking() const { return ResolveOn && !m_applying; }
    void AddItem(TResolveItem item);
    // Before an edit or delete: the ID field must exist (else the event runs and it raises);
    // an item of the active row becomes current. True when a new item is needed.
    bool TrackChange(const std::function<void()>& event);
    void CheckIdField() const;
    TResolveItem* ItemOfRecord(qint32 recordId);
    TResolveItem* CurrentItem();
    bool SendSaves(std::vector<size_t>& done, std::vector<size_t>& failed, QString& error);
    bool SendDeletes(std::vector<size_t>& done, std::vector<size_t>& failed, QString& error);
    // Sends a request for the items and sorts them into done or failed (the latter only
    // when the service answered with an error).
    bool SendItems(TLoader& loader, const std::vector<size_t>& sent, std::vector<size_t>& done,
                   std::vector<size_t>& failed, QString& error);
    // Gives up the failed items that have had their tries; the text says how many.
    QString AbandonWornOutItems(const std::vector<size_t>& failed, std::vector<size_t>& done);
    // Sends and checks that the service carried the request out (it answers a status).
    bool SendConfirmedRequest(TLoader& loader, QString& error);
    // The new ids of the answer into their rows; the entries it refuses, as an error text.
    QString ApplyAutoIncList(const QString& list);

    std::vector<TResolveItem> m_items;
    std::vector<TResolveItem> m_abandoned;
    int m_currentItem = -1;
    TDataSetState m_postState = dsInactive;
    bool m_applying = false;
    bool m_batch = false;
    bool m_editMadeItem = false;
};

// The writing query: resolve flag on, fields writable.
class TResolverMWQuery : public TCustomResolverQuery {
public:
    explicit TResolverMWQuery(TIO* io);
    void SetReadOnly(bool readOnly) override;
};

} // namespace qn
