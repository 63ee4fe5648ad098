#pragma once

#include "datagate/engine/adsfield.h"
#include "datagate/engine/adsrowstore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

namespace qn {

class TAdsConnection;

// Row navigation, field access and editing shared by tables and queries. Rows are reached
// by their number in the data set; a row's values are read only when a field asks for
// them, so walking over rows costs nothing. No SQLite read stays open between calls.
class TAdsDataSet {
public:
    enum class TState { Inactive, Browse, Edit, Insert };

    explicit TAdsDataSet(TAdsConnection* connection = nullptr);
    virtual ~TAdsDataSet();
    TAdsDataSet(const TAdsDataSet&) = delete;
    TAdsDataSet& operator=(const TAdsDataSet&) = delete;

    void SetConnection(TAdsConnection* connection);
    TAdsConnection* Connection() const { return m_connection; }

    void Open();
    void Close();
    bool Active() const { return m_state != TState::Inactive; }
    TState State() const { return m_state; }

    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by a number of rows; running over either end sets Eof or Bof there.
    void MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 when empty
    // Exact, case-sensitive search in data set order; false leaves the position.
    bool Locate(const QString& field, const QVariant& value);
    void Refresh();

    int FieldCount() const { return int(m_fields.size()); }
    TAdsField& Fields(int index) const { return *m_fields.at(size_t(index)); }
    TAdsField* FindField(const QString& name) const;
    TAdsField& FieldByName(const QString& name) const; // raises when missing
    // FindField of each name. The answer is kept for the next call with the same names (a
    // writer names the same fields request after request) while the data set stays open.
    const std::vector<TAdsField*>& FindFields(const QStringList& names) const;
    // The current row's values as stored, one per field in field order, read in place
    // without variants; valid until the data set moves, reads or changes. Empty while a row
    // is edited or inserted and when there is no current row.
    TAdsStoredRow StoredRow();
    // Rows read from now on need only these fields (by index): the others may read as null
    // until the limit is lifted (an empty list). For a writer of a few fields of many rows;
    // a data set that holds whole rows anyway reads them all. Use TAdsFieldReadLimit.
    void LimitFieldReads(const QVector<int>& fields);

    void Edit();
    void Insert();
    void Append() { Insert(); }
    void Post();
    void Cancel();
    void Delete();

protected:
    virtual QVector<TAdsFieldDef> DoOpen() = 0;
    virtual void DoClose() = 0;
    virtual int DoRowCount() const = 0;
    // The stored values of a row (every field), valid until the next call or a change.
    virtual TAdsStoredRow DoStoredRow(int row) = 0;
    virtual int DoLocate(int field, const QVariant& value) = 0; // row or -1
    // Re-reads the rows; returns the row to stand on (the current one when still there).
    virtual int DoRefresh(int row) = 0;
    virtual void DoEdit(int row);
    virtual int DoPostInsert(const QVector<QVariant>& values, const QVector<bool>& changed);
    virtual void DoPostEdit(int row, const QVector<QVariant>& values, const QVector<bool>& changed);
    virtual void DoDelete(int row);
    // The fields rows are read with from now on; empty: all of them.
    virtual void DoLimitFieldReads(const QVector<int>&) {}

    void CheckActive() const;
    int CurrentRow() const { return m_row; }
    // A stored value of a row known without reading the row (a new row's id from its insert);
    // it answers the field like a value read, until the data set moves or forgets what it read.
    void KnowStoredValue(int row, int field, const QVariant& value);
    const QVector<TAdsFieldDef>& FieldDefsOfRows() const { return m_defs; }

private:
    friend class TAdsField;
    QVariant BufferValue(int field) const;
    void SetBufferValue(int field, const QVariant& value);
    void EnsureLoaded() const;
    // The current row's stored values, read once per row reached; the field buffer is made
    // from them, so a row read in place and through its fields is read once.
    TAdsStoredRow CurrentStored() const;
    void ForgetStored(); // before anything that may change what the rows' storage holds
    void ForgetFoundFields(); // when the fields are made anew
    void CheckBrowseMode();
    void MoveTo(int row);

    TAdsConnection* m_connection = nullptr;
    TState m_state = TState::Inactive;
    QVector<TAdsFieldDef> m_defs;
    std::vector<std::unique_ptr<TAdsField>> m_fields;
    std::vector<bool> m_asciiNames; // per field: its name is ASCII
    mutable QStringList m_foundNames; // of the last FindFields
    mutable std::vector<TAdsField*> m_foundFields;
    int m_row = -1;
    bool m_bof = true;
    bool m_eof = true;
    mutable int m_loadedRow = -1;
    mutable QVector<QVariant> m_buffer;
    mutable int m_storedOf = -1; // the row m_storedRow belongs to
    mutable TAdsStoredRow m_storedRow;
    int m_knownOf = -1; // the row m_knownValue belongs to
    int m_knownField = -1;
    QVariant m_knownValue;
    QVector<bool> m_changed;
    QVector<int> m_fieldReads; // empty: all
};

// Limits the data set's row reads to some fields while it lives.
class TAdsFieldReadLimit {
public:
    TAdsFieldReadLimit(TAdsDataSet& dataSet, const QVector<int>& fields) : m_dataSet(dataSet)
    {
        m_dataSet.LimitFieldReads(fields);
    }
    ~TAdsFieldReadLimit() { m_dataSet.LimitFieldReads({}); }
    TAdsFieldReadLimit(const TAdsFieldReadLimit&) = delete;
    TAdsFieldReadLimit& operator=(const TAdsFieldReadLimit&) = delete;

private:
    TAdsDataSet& m_dataSet;
};

} // namespace qn
