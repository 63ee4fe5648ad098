#pragma once

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsfield.h"
#include "datagate/engine/adstable.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qn::test {

// A mandant's "Adressen" table as the office program makes it: the fields the caller-name
// table reads, none indexed.
inline void CreateAddressTable(TAdsConnection& connection)
{
    TAdsTable addresses(&connection);
    addresses.SetTableName(QStringLiteral("Adressen"));
    addresses.FieldDefs() = {{QStringLiteral("ID"), TAdsFieldType::AutoInc, 0},
                             {QStringLiteral("Abt"), TAdsFieldType::String, 100},
                             {QStringLiteral("VName"), TAdsFieldType::String, 50},
                             {QStringLiteral("NName"), TAdsFieldType::String, 50},
                             {QStringLiteral("adr_42_"), TAdsFieldType::String, 20},
                             {QStringLiteral("Ort"), TAdsFieldType::String, 50},
                             {QStringLiteral("strasse"), TAdsFieldType::String, 50},
                             {QStringLiteral("IX"), TAdsFieldType::Blob, 0}};
    addresses.CreateTable();
}

// The office program on its mandant's database: a connection of its own with plain SQLite,
// kept open, in the given journal mode ("WAL", or "DELETE" for a rollback journal).
class TOfficeWriter {
public:
    TOfficeWriter(const QString& folder, const char* journalMode)
    {
        const QByteArray file = QFile::encodeName(TAdsConnection::DatabaseFile(folder));
        EXPECT_EQ(sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 10000);
        Exec(QByteArray("PRAGMA journal_mode=") + journalMode);
    }
    ~TOfficeWriter() { sqlite3_close_v2(m_db); }
    TOfficeWriter(const TOfficeWriter&) = delete;
    TOfficeWriter& operator=(const TOfficeWriter&) = delete;

    // One address in Ulm with its phone number, committed.
    void AddAddress(const QString& surname, const QString& phone)
    {
        Exec("INSERT INTO Adressen (NName, Ort, IX) VALUES ('" + surname.toUtf8() + "', 'Ulm', '" + phone.toUtf8()
             + "')");
    }

    void Exec(const QByteArray& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace qn::test
