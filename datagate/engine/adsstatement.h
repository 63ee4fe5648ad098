#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace qn {

// One prepared SQLite statement. Preparing refuses anything stacked after the statement,
// so a text can never run a second command. Values are bound, never pasted.
class TAdsStatement {
public:
    TAdsStatement() = default;
    TAdsStatement(sqlite3* db, const QString& sql);
    ~TAdsStatement();
    TAdsStatement(TAdsStatement&& other) noexcept;
    TAdsStatement& operator=(TAdsStatement&& other) noexcept;
    TAdsStatement(const TAdsStatement&) = delete;
    TAdsStatement& operator=(const TAdsStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    void Bind(int index, const QVariant& value); // 1-based, as SQLite counts
    void BindAll(const QVariantList& values);
    // One step; true while a row is there. Errors raise EADSDatabaseError.
    bool Step();
    // Runs to the end and resets; returns the rows changed.
    int Exec();
    void Reset(); // ends the read, keeping the bindings
    void ClearBindings();
    sqlite3* Database() const { return m_db; }
    bool ReadOnly() const; // reads only, changes nothing
    int ColumnCount() const;
    QVariant Column(int index) const;
    // The parts of Column without a variant: the value's kind, then its number or bytes (text
    // in UTF-8, for the kind ColumnKind gave), valid until the next step.
    enum class TColumnKind { Null, Integer, Float, Text, Blob };
    TColumnKind ColumnKind(int index) const;
    double ColumnDouble(int index) const;
    QByteArrayView ColumnBytes(int index, TColumnKind kind) const;
    qint64 ColumnInt64(int index) const; // without a variant, for long runs of row ids
    // A column's kind and its number or bytes in one call, as the calls above give them.
    struct TColumnValue {
        TColumnKind kind = TColumnKind::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;
    };
    TColumnValue ColumnValue(int index) const;
    QString ColumnName(int index) const;
    QString ColumnOriginTable(int index) const;
    QString ColumnOriginName(int index) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Raises EADSDatabaseError with SQLite's message when rc is not OK.
void CheckSqlite(sqlite3* db, int rc, const QString& what = QString());

// An identifier in double quotes, with inner quotes doubled.
QString QuoteIdentifier(const QString& name);

} // namespace qn
