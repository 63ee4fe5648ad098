#pragma once

#include "foundation/base/exception.h"

#include <QString>

#include <optional>
#include <vector>

namespace qn {

// One row of a mandant's "Adressen" table, as the rebuild reads it.
struct TAddressRow {
    qint32 id = 0;
    QString nName;
    QString vName;
    QString abt;
    QString ix;
    QString adr42;
    QString ort;
    QString strasse;
};

// One row of the caller-name table.
struct TCallerNameRow {
    qint32 adressId = 0;
    qint32 mandant = 0;
    QString name;
    QString ix;
};

// What a lookup found.
struct TCallerHit {
    QString name;
    qint32 adressId = 0;
    qint32 mandant = 0;
};

// A page of addresses whose reply would be too large: fewer rows at a time can be read.
class EPageTooLarge : public Exception {
public:
    using Exception::Exception;
};

// Where the caller-name table and the address tables are kept: linehub's data connector.
// Failures come back as error texts; LastRowId, ReadAddresses and Lookup raise.
class ICallerNameStore {
public:
    virtual ~ICallerNameStore() = default;
    // The highest row id of the caller-name table (0 when it is empty); the table is created
    // when missing.
    virtual qint64 LastRowId() = 0;
    // Drops the caller-name table and opens it again empty; the error text, empty on success.
    virtual QString RecreateTable() = 0;
    // When the caller-name table's database is damaged, it is set aside (kept beside) and the
    // table is made anew, empty; a sound one is left as it is. The error text.
    virtual QString RenewIfDamaged() = 0;
    // One page of the "Adressen" table in the mandant's folder: the rows whose ID follows
    // afterId, in ID order, at most count of them. Raises EPageTooLarge when the page is too
    // large for one reply.
    virtual std::vector<TAddressRow> ReadAddresses(const QString& mandantFolder, qint32 afterId, int count) = 0;
    // Stores one batch of rows (their ids follow every id in the table); the error text.
    virtual QString AppendRows(const std::vector<TCallerNameRow>& rows) = 0;
    // Deletes the rows whose id is at most / above the given one, in one step; the error text.
    virtual QString DeleteRowsUpTo(qint64 id) = 0;
    virtual QString DeleteRowsAbove(qint64 id) = 0;
    // The first row whose index words hold the number (digits only).
    virtual std::optional<TCallerHit> Lookup(const QString& digits) = 0;
};

} // namespace qn
