/*
 * Records each insert, edit and delete of a query as a resolve item through the data set's hooks,
 * then sends the items to the SQL service. The hooks fill m_items in order, and m_currentItem
 * indexes the item that later field changes and the post belong to. After a post or a delete,
 * Resolve sends saves first, then deletes, and splits item indexes into done and failed. Items
 * retried too often are given up, done items are erased, and the errors are joined into LastError.
 * m_applying stops tracking while rows are loaded; m_batch holds items back until EndUpdate.
 */
#include "dataclient/customresolverquery.h"

#include "foundation/text/guidtext.h"
#include "dataclient/io.h"
#include "dataclient/mwloader.h"
#include "wire/recordstream.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace qn {

namespace {

// The rows of a save request, in the order of its "AutoIncList" entries.
class TSaveRows : public TRecordSource {
public:
    // One value list per sent item, positioned like the field definitions; fields that were not
    // sent stay as empty variants.
    std::vector<QVariantList> rows;
    // Each call yields one unmodified version of the next row and false once all rows have been
    // read.
    bool NextRecord(TRecordVersions& record) override
    {
        if (m_next >= rows.size())
            return false;
        record.resize(1);
        record[0].state = usUnmodified;
        record[0].values = rows[m_next++];
        return true;
    }

private:
    size_t m_next = 0;
};

QString CommaText(const QStringList& entries)
{
    return TStringList(entries).CommaText();
}

} // namespace

TCustomResolverQuery::TCustomResolverQuery(TIO* io) : TSeekMWQuery(io)
{
}

TCustomResolverQuery::~TCustomResolverQuery() = default;

qint32 TCustomResolverQuery::GetCurrentRecordID() const
{
    const TRecordBuffer* buffer = ActiveRecordBuffer();
    // Gives -1 when there is no active buffer or its flag is not bfCurrent.
    return buffer != nullptr && buffer->flag == bfCurrent ? buffer->bookmark.id : -1;
}

void TCustomResolverQuery::CheckIdField() const
{
    if (FindField(IdFieldName()) == nullptr)
        throw ECannotEditOrDelete();
}

TResolveItem* TCustomResolverQuery::ItemOfRecord(qint32 recordId)
{
    // Returns a pointer into m_items, which any later push_back or erase can invalidate.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [recordId](const TResolveItem& item) {
        return item.recordId == recordId;
    });
    return it == m_items.end() ? nullptr : &*it;
}

TResolveItem* TCustomResolverQuery::CurrentItem()
{
    return m_currentItem >= 0 && m_currentItem < static_cast<int>(m_items.size()) ? &m_items[static_cast<size_t>(m_currentItem)]
                                                                                 : nullptr;
}

void TCustomResolverQuery::ClearResolveItems()
{
    m_items.clear();
    m_currentItem = -1;
    m_postState = dsInactive;
}

void TCustomResolverQuery::AddItem(TResolveItem item)
{
    m_items.push_back(std::move(item));
    // The newest item becomes current, so FieldChanged and DoBeforePost act on it.
    m_currentItem = static_cast<int>(m_items.size()) - 1;
}

// The existing-item case makes repeated edits of one row, or an edit followed by a delete, share a
// single item instead of piling up several.
bool TCustomResolverQuery::TrackChange(const std::function<void()>& event)
{
    if (!Tracking())
        return false;
    try {
        CheckIdField();
    } catch (...) {
        event(); // the data set's event runs also when the change is refused
        throw;
    }
    if (TResolveItem* existing = ItemOfRecord(GetCurrentRecordID())) {
        m_currentItem = static_cast<int>(existing - m_items.data());
        return false;
    }
    return true;
}

// The recordId stays 0 until DoAfterPost, because the new row has no record id before it is
// posted.
void TCustomResolverQuery::DoBeforeInsert()
{
    if (Tracking()) {
        TResolveItem item;
        item.kind = rkInsert;
        if (FindField(QueryText::UidField()) != nullptr)
            item.uid = NewGUIDHex();
        AddItem(std::move(item));
    }
    TSeekMWQuery::DoBeforeInsert();
}

void TCustomResolverQuery::DoBeforeEdit()
{
    // m_editMadeItem lets DoBeforeCancel tell an item this edit created from one kept from an
    // earlier, failed save.
    m_editMadeItem = TrackChange([this] { TSeekMWQuery::DoBeforeEdit(); });
    if (m_editMadeItem) {
        TResolveItem item;
        // A UID the row already has is reused; an empty one gets a fresh GUID, which DoBeforePost
        // writes into the field so the service can match the row.
        if (const TField* uid = FindField(QueryText::UidField()))
            item.uid = uid->AsString();
        if (item.uid.isEmpty())
            item.uid = NewGUIDHex();
        item.recordId = GetCurrentRecordID();
        item.kind = rkEdit;
        PinCurrentRecord(true);
        AddItem(std::move(item));
    }
    TSeekMWQuery::DoBeforeEdit();
}

// Field number 0 is never recorded; other numbers are kept once each, in the order they were first
// changed.
void TCustomResolverQuery::FieldChanged(const TField& field)
{
    if (!Tracking() || field.FieldNo() == 0)
        return;
    if (TResolveItem* item = CurrentItem()) {
        if (!item->changedFields.contains(field.FieldNo()))
            item->changedFields.append(field.FieldNo());
    }
}

void TCustomResolverQuery::DoBeforePost()
{
    if (Tracking()) {
        // The state is captured before the base post switches to browse, because DoAfterPost must
        // still know whether this was an insert.
        m_postState = State();
        TField* uid = FindField(QueryText::UidField());
        TResolveItem* item = CurrentItem();
        if (uid != nullptr && item != nullptr) {
            // A new or edited row carries its UID, so the server can match it.
            const QString value = uid->AsString();
            if (value.isEmpty())
                uid->SetAsString(item->uid);
            else if (State() == dsInsert && value != item->uid)
                item->uid = value;
        }
    }
    TSeekMWQuery::DoBeforePost();
}

void TCustomResolverQuery::DoAfterPost()
{
    const bool tracking = Tracking();
    if (tracking) {
        TResolveItem* item = CurrentItem();
        if (m_postState == dsInsert && item != nullptr) {
            // Only now does the inserted row have a record id, so the item is tied to it here.
            item->recordId = GetCurrentRecordID();
            item->kind = rkInsert;
        }
        m_postState = dsInactive;
        // Resolve runs before the base after-post hook, so that hook already sees the new ID
        // value.
        Resolve();
    }
    TSeekMWQuery::DoAfterPost();
}

void TCustomResolverQuery::DoBeforeCancel()
{
    if (Tracking()) {
        m_postState = dsInactive;
        if (State() == dsEdit) {
            // An item kept from a failed save stays; only the one this edit made goes.
            const qint32 recordId = GetCurrentRecordID();
            TResolveItem* item = ItemOfRecord(recordId);
            if (item != nullptr && m_editMadeItem) {
                PinCurrentRecord(false);
                m_items.erase(m_items.begin() + (item - m_items.data()));
            }
        } else if (State() == dsInsert && !m_items.empty()) {
            m_items.pop_back();
        }
        m_currentItem = -1;
        m_editMadeItem = false;
    }
    TSeekMWQuery::DoBeforeCancel();
}

void TCustomResolverQuery::DoBeforeDelete()
{
    // Tracking is read before TrackChange so the kind and ID value are set only when tracking was
    // on.
    const bool tracking = Tracking();
    if (TrackChange([this] { TSeekMWQuery::DoBeforeDelete(); })) {
        TResolveItem item;
        if (FindField(QueryText::UidField()) != nullptr)
            item.uid = NewGUIDHex();
        item.recordId = GetCurrentRecordID();
        PinCurrentRecord(true);
        AddItem(std::move(item));
    }
    // Either the newly added item or an existing one for the row (a pending edit or failed insert)
    // becomes the delete, carrying the row's ID value.
    if (TResolveItem* item = tracking ? CurrentItem() : nullptr) {
        item->kind = rkDelete;
        item->idValue = FieldByName(IdFieldName()).AsInteger();
    }
    TSeekMWQuery::DoBeforeDelete();
}

void TCustomResolverQuery::DoAfterDelete()
{
    // The base delete runs first so the row is already gone from the provider when Resolve
    // collects rows.
    TSeekMWQuery::DoAfterDelete();
    if (Tracking())
        Resolve();
}

bool TCustomResolverQuery::EndUpdate()
{
    m_batch = false;
    // With ResolveOn off this sends nothing and reports true.
    return Resolve();
}

// Example with MaxResolveTries 2 and a service that keeps failing: the first call gives LastError,
// the second gives the abandoned text, and the third gives "Speichern nicht bestätigt" because the
// row's ID is still not above 0.
QString TCustomResolverQuery::EndUpdateConfirmed()
{
    const bool sent = EndUpdate();
    if (!m_abandoned.empty()) {
        // Only the first abandoned item's error is reported, but all abandoned items are cleared,
        // so a later call no longer mentions them.
        const QString why = m_abandoned.front().lastError;
        m_abandoned.clear();
        return QStringLiteral("Änderung aufgegeben: ") + why;
    }
    if (!sent)
        return LastError();
    const TField* idField = FindField(IdFieldName());
    // Items still pending, or a browsed row whose ID is not above 0, mean a row did not get its
    // server number.
    if (!m_items.empty() || (idField != nullptr && State() == dsBrowse && idField->AsInteger() <= 0))
        return QStringLiteral("Speichern nicht bestätigt");
    return QString();
}

QHash<qint32, int> TCustomResolverQuery::RowIndexes() const
{
    QHash<qint32, int> indexes;
    const TCustomDataProvider& provider = Provider();
    // From the end, so that the first row of an id wins.
    for (int i = provider.GetRecordCount() - 1; i >= 0; --i) {
        if (provider.HasRecordAt(i))
            indexes.insert(provider.GetRecordAt(i)->RecordId(), i);
    }
    return indexes;
}

bool TCustomResolverQuery::Resolve()
{
    // Nothing is sent while ResolveOn is off or a batch is open; true means nothing failed.
    if (!ResolveOn || m_batch)
        return true;
    m_currentItem = -1;
    std::vector<size_t> done;
    std::vector<size_t> failed;
    QString saveError;
    QString deleteError;
    // Saves go before deletes within one resolve; a failed save does not stop the delete request.
    const bool saved = SendSaves(done, failed, saveError);
    const bool deleted = SendDeletes(done, failed, deleteError);
    // Items of a failed request stay for the next try, up to their last; the others are finished.
    const QString abandoned = AbandonWornOutItems(failed, done);
    // Sorting, deduplicating and erasing from the highest index down erase each index once and
    // keep the lower indexes valid, e.g. done {3, 0, 3} becomes {0, 3}, erasing 3 then 0.
    std::sort(done.begin(), done.end());
    done.erase(std::unique(done.begin(), done.end()), done.end());
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(*it));
    UnpinResolvedRows();
    m_postState = dsInactive;
    m_batch = false;
    // Empty parts vanish through trimmed(): a delete error alone reads just that error.
    SetLastError(QString(saveError + u' ' + deleteError + u' ' + abandoned).trimmed());
    LogLastError(QStringLiteral("procedure TCustomResolverQuery.Resolve"), LastError());
    // An error from ApplyAutoIncList still counts as success here, because the rows were stored.
    return saved && deleted;
}

QString TCustomResolverQuery::AbandonWornOutItems(const std::vector<size_t>& failed, std::vector<size_t>& done)
{
    int count = 0;
    for (size_t i : failed) {
        TResolveItem& item = m_items[i];
        // With MaxResolveTries 3 an item stays pending after its first and second failed try and
        // is given up on the third.
        if (++item.failedTries < MaxResolveTries)
            continue;
        m_abandoned.push_back(item);
        // Adding a given-up item to done makes Resolve erase it from m_items; its copy survives in
        // m_abandoned.
        done.push_back(i);
        ++count;
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 Änderung(en) nach %2 Versuchen verworfen").arg(count).arg(MaxResolveTries);
}

bool TCustomResolverQuery::SendItems(TLoader& loader, const std::vector<size_t>& sent, std::vector<size_t>& done,
                                     std::vector<size_t>& failed, QString& error)
{
    if (!SendConfirmedRequest(loader, error)) {
        // A try is a request the service answered with an error, or one it could never take.
        // An unanswered one (the data connector away) is sent again until it is back.
        const TQueryResult& result = loader.Result();
        const bool tried = !result.Info.Error.isEmpty() || (result.Answer && result.Answer->GetCount() > 0);
        // Sent items that are neither done nor failed, as after an unanswered request, stay
        // pending without a try being counted.
        for (size_t i : tried ? sent : std::vector<size_t>()) {
            m_items[i].lastError = error;
            failed.push_back(i);
        }
        return false;
    }
    done.insert(done.end(), sent.begin(), sent.end());
    return true;
}

bool TCustomResolverQuery::SendSaves(std::vector<size_t>& done, std::vector<size_t>& failed, QString& error)
{
    const QList<TFieldDef>& defs = FieldDefs();
    const TField* uidField = FindField(QueryText::UidField());
    const TField* idField = FindField(IdFieldName());
    TMWLoader loader(*IO(), LoaderMode);
    TServiceStream& request = AddServiceItem(loader, QStringLiteral("SAVEMESSAGE"));
    request.Values().SetValue(QStringLiteral("FLUSH"), Flush ? QStringLiteral("1") : QStringLiteral("0"));
    TSaveRows rows;
    QStringList entries;
    std::vector<size_t> sent;
    const QHash<qint32, int> rowIndexes = RowIndexes();
    // Items keep their m_items index in sent, so SendItems and Resolve can later act on exactly
    // these entries.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TResolveItem& item = m_items[i];
        if (item.kind == rkDelete)
            continue;
        const int index = rowIndexes.value(item.recordId, -1);
        if (index < 0) {
            done.push_back(i); // its row is gone: nothing to write
            continue;
        }
        const TRecordData& row = *Provider().GetRecordAt(index);
        QVariantList values(defs.size());
        // Each copied field is also flagged in the request structure, so the service writes only
        // flagged columns; the rest of the row stays untouched.
        const auto copy = [&](int position) {
            values[position] = row.Values.value(position);
            request.Structure().SetFieldFlag(defs, defs.at(position).name, 1);
        };
        // changedFields hold numbers counted from 1, while value positions count from 0.
        for (int fieldNo : item.changedFields)
            copy(fieldNo - 1);
        // The UID and ID are always sent as keys, even when unchanged: an insert that changed Name
        // sends ID, __UID__ and Name.
        for (const TField* key : { uidField, idField }) {
            if (key != nullptr && !item.changedFields.contains(key->FieldNo()))
                copy(key->Index());
        }
        rows.rows.push_back(std::move(values));
        // Each entry maps the local record id to the server id: "-1" for an insert, or the row's
        // ID value for an edit, e.g. "5=2".
        const QString serverId = item.kind == rkInsert ? QStringLiteral("-1")
                                                       : (idField != nullptr ? row.Values.value(idField->Index()).toString() : QString());
        entries.append(QString::number(item.recordId) + u'=' + serverId);
        sent.push_back(i);
    }
    if (entries.isEmpty())
        return true;
    request.Values().SetValue(QStringLiteral("AutoIncList"), CommaText(entries));
    request.GetPart(TServiceStream::DataPart) = WriteRecordStream(defs, rows);
    if (IO() == nullptr) {
        error = QueryText::NotConnected();
        return false;
    }
    request.PackParts(IO()->Identity());
    if (!SendItems(loader, sent, done, failed, error))
        return false;
    // The rows are stored: a bad number in the answer is reported, never sent again.
    const TServiceStream& reply = loader.Result().Answer->GetItem(0);
    // The reply is read from item 0 of the answer, and its "AutoIncList" gives the inserted rows
    // their new IDs.
    error = ApplyAutoIncList(reply.Values().Values(QStringLiteral("AutoIncList")));
    return true;
}

bool TCustomResolverQuery::SendDeletes(std::vector<size_t>& done, std::vector<size_t>& failed, QString& error)
{
    QStringList entries;
    std::vector<size_t> sent;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TResolveItem& item = m_items[i];
        if (item.kind != rkDelete)
            continue;
        // An ID value of 0 means the row was never stored, so the item is finished without a
        // request.
        if (item.idValue == 0) {
            done.push_back(i); // never stored: nothing to delete
            continue;
        }
        entries.append(QString::number(item.idValue));
        sent.push_back(i);
    }
    if (entries.isEmpty())
        return true;
    if (IO() == nullptr) {
        error = QueryText::NotConnected();
        return false;
    }
    TMWLoader loader(*IO(), LoaderMode);
    TServiceStream& request = AddServiceItem(loader, QStringLiteral("DELETEMESSAGE"));
    request.Values().SetValue(QStringLiteral("DeleteAutoIncList"), CommaText(entries));
    request.PackParts(IO()->Identity());
    return SendItems(loader, sent, done, failed, error);
}

bool TCustomResolverQuery::SendConfirmedRequest(TLoader& loader, QString& error)
{
    if (!SendRequest(loader, ResolveTimeoutMs, error))
        return false;
    // A service that does not know the function hands the item back unchanged, without
    // status and without error: nothing was stored, so the items stay for another try.
    if (loader.Result().Info.Status.isEmpty()) {
        error = QueryText::NotCarriedOut();
        return false;
    }
    return true;
}

QString TCustomResolverQuery::ApplyAutoIncList(const QString& list)
{
    const TField* idField = FindField(IdFieldName());
    if (!ResolveOn || idField == nullptr || list.isEmpty())
        return {};
    // The upper bound follows the ID field's type: qint64's maximum for ftLargeint, qint32's for
    // any other type.
    const qint64 highest = idField->DataType() == ftLargeint ? std::numeric_limits<qint64>::max()
                                                             : std::numeric_limits<qint32>::max();
    TStringList entries;
    entries.SetCommaText(list);
    QStringList refused;
    bool changed = false;
    QSet<qint32> tracked;
    // Only record ids of pending items are accepted, so an answer cannot write IDs into untracked
    // rows.
    for (const TResolveItem& item : m_items)
        tracked.insert(item.recordId);
    const QHash<qint32, int> rowIndexes = RowIndexes();
    for (qsizetype i = 0; i < entries.Count(); ++i) {
        bool ok = false;
        const qint32 recordId = entries.Names(i).toInt(&ok);
        if (!ok || !tracked.contains(recordId))
            continue;
        const int index = rowIndexes.value(recordId, -1);
        if (index < 0)
            continue;
        const qint64 id = entries.ValueFromIndex(i).trimmed().toLongLong(&ok);
        // An ID that is not a number, below 1 or above the bound is refused, e.g. "abc", "0", or
        // "99999999999" for a 32-bit ID.
        if (!ok || id < 1 || id > highest) {
            refused.append(entries[i]);
            continue;
        }
        TRecordData& row = *Provider().GetRecordAt(index);
        const QVariant value = TField::ToFieldValue(idField->DataType(), id);
        // Writing only changed values avoids a Resync when the answer repeats the IDs the rows
        // already hold.
        if (row.Values.value(idField->Index()) != value) {
            row.Values.Set(idField->Index(), value);
            changed = true;
        }
    }
    if (changed && State() == dsBrowse)
        Resync();
    if (refused.isEmpty())
        return {};
    return QStringLiteral("Ungültige Nummer in der Antwort (AutoIncList): ") + refused.join(u',');
}

void TCustomResolverQuery::LoadWithFormat(QIODevice* stream, TCustomStreamFormat& format)
{
    // While loading, m_applying stops the hooks from turning loaded rows into resolve items; it is
    // reset before an exception is rethrown.
    m_applying = true;
    try {
        TSeekMWQuery::LoadWithFormat(stream, format);
    } catch (...) {
        m_applying = false;
        throw;
    }
    m_applying = false;
}

TResolverMWQuery::TResolverMWQuery(TIO* io) : TCustomResolverQuery(io)
{
    ResolveOn = true;
    SetReadOnly(false);
}

void TResolverMWQuery::SetReadOnly(bool readOnly)
{
    SetReadOnlyFlag(readOnly);
}

} // namespace qn
