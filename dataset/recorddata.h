#pragma once

#include "wire/recordvalues.h"

namespace qn {

class TCustomDataProvider;

// Row states: how the row got its values.
enum TRecordState : quint8 { rsCreated = 0, rsModified = 1, rsInserted = 2 };
// How a row was made: appended, inserted at an index (paged rows use more modes).
enum TRecordMode : quint8 { rmAppend = 1, rmInsert = 2 };

// One row of a provider. Rows are shared: a view that holds one keeps it alive after the
// provider has dropped it, and then sees it detached (Owner() is nullptr).
class TRecordData {
public:
    TRecordData(TCustomDataProvider* owner, quint8 flag, int valueCount);
    TRecordData(TCustomDataProvider* owner, quint8 flag, TRecordValues values);
    virtual ~TRecordData() = default;

    TCustomDataProvider* Owner() const { return m_owner; }
    void Detach() { m_owner = nullptr; }
    // Unique among all rows made in this process.
    qint32 RecordId() const { return m_recordId; }
    quint8 State = rsCreated;
    quint8 Flag = 0;
    // Data field values in field definition order (the record stream's value kinds).
    TRecordValues Values;

    static qint32 NewRecordId();

private:
    TCustomDataProvider* m_owner;
    qint32 m_recordId;
};

} // namespace qn
