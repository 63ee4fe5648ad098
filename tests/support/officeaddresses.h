#pragma once

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsfield.h"
#include "datagate/engine/adstable.h"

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

} // namespace qn::test
