/*
 * Builds tables through the ADS classes. CreateTable connects to the folder, defines the fields
 * from the structure, lets an optional fill callback write rows, and then adds the indexes that
 * each field's Flag2 asks for. CheckStructure compares an existing table with the Structure kept
 * by the last CreateTable, so that call has to come first. Index options are read from the
 * structure's IndexText as lines.
 */
#include "datagate/createdataset.h"

#include "datagate/adsconnection.h"
#include "datagate/adsdatabaseerror.h"
#include "datagate/adstable.h"
#include "foundation/numbertext.h"
#include "foundation/stringlist.h"

using namespace Qt::StringLiterals;

namespace qn {
namespace {

QString IndexOption(const QString& indexText, const QString& name)
{
    TStringList lines;
    lines.SetText(indexText);
    return lines.Values(name);
}

bool HasOption(const QString& indexText, const QString& name)
{
    TStringList lines;
    lines.SetText(indexText);
    // An option counts whether it appears as a name=value entry or as a bare line.
    return lines.IndexOfName(name) >= 0 || lines.IndexOf(name) >= 0;
}

TAdsFieldType EngineType(qint32 type)
{
    // The structure's field type codes are taken as engine types unchanged.
    return static_cast<TAdsFieldType>(type);
}

} // namespace

TCreateDataset::TCreateResult TCreateDataset::CreateTable(const TStructList& structure, const QString& folder,
                                                          const TFillCallback& fill, const QString& tableName)
{
    Folder = folder;
    Structure = structure;
    TAdsConnection connection;
    connection.SetConnectPath(folder);
    try {
        connection.Connect();
        if (TAdsCatalog::TableExists(connection, tableName))
            return crExists;
        // What an earlier failed creation may have left goes first.
        TAdsCatalog::DropTable(connection, tableName);
        TAdsTable table(&connection);
        table.SetTableName(tableName);
        for (const TStruct& entry : structure) {
            TAdsFieldType type = EngineType(entry.FieldType);
            // When a fill callback is given, autoincrement fields become plain integers, so the
            // callback writes those values itself.
            if (type == TAdsFieldType::AutoInc && fill)
                type = TAdsFieldType::Integer;
            // Memo fields get size 1; all other fields keep the size from the structure.
            table.FieldDefs().push_back({entry.Name, type, entry.FieldType == ftMemo ? 1 : int(entry.Size)});
        }
        try {
            table.CreateTable();
        } catch (...) {
            TAdsCatalog::DropTable(connection, tableName);
            throw;
        }
        table.Open();
        if (fill)
            fill(table);
        CreateIndexes(table, structure);
        table.Close();
        return crCreated;
    } catch (const std::exception& error) {
        // When cleanErrorText is set, it replaces the raw what() text.
        LastError = cleanErrorText ? cleanErrorText(error) : QString::fromUtf8(error.what());
        return crFailed;
    }
}

void TCreateDataset::CreateIndexes(TAdsTable& table, const TStructList& structure)
{
    // A missing or non-numeric value reads as 0, which leaves the page size as it is.
    const qint64 pageSize = StrToInt64Def(IndexOption(structure.IndexText, u"AdsIndexPageSize"_s), 0);
    // Only the low 16 bits decide whether the size is set: 1024 is set, while 65536 has those bits
    // zero and is skipped.
    if ((pageSize & 0xFFFF) != 0)
        table.SetIndexPageSize(int(pageSize));
    for (const TStruct& entry : structure) {
        const bool blobLike = IsBlobLike(EngineType(entry.FieldType));
        // Flag2 values: 1 gives a case-insensitive index, or a full-text index for blob-like
        // fields; 2 gives a unique index; 3 a descending case-insensitive index; 4 a full-text
        // index only; 5 both kinds, skipping the plain index for blob-like fields. Any other value
        // adds no index.
        switch (entry.Flag2) {
        case 1:
            if (blobLike)
                CreateFTSIndex(table, entry.Name);
            else
                table.AddIndex(entry.Name, entry.Name, ixCaseInsensitive);
            break;
        case 2:
            table.AddIndex(entry.Name, entry.Name, ixUnique);
            break;
        case 3:
            table.AddIndex(entry.Name, entry.Name, ixDescending | ixCaseInsensitive);
            break;
        case 4:
            CreateFTSIndex(table, entry.Name);
            break;
        case 5:
            if (!blobLike)
                table.AddIndex(entry.Name, entry.Name, ixCaseInsensitive);
            CreateFTSIndex(table, entry.Name);
            break;
        default:
            break;
        }
    }
}

void TCreateDataset::CreateFTSIndex(TAdsTable& table, const QString& fieldName, const QStringList& extraNoiseWords)
{
    table.CreateFTSIndex(fieldName, TFtsRules::TableDefaults(extraNoiseWords));
}

TCreateDataset::TCheckResult TCreateDataset::CheckStructure(TAdsConnection& connection, const QString& tableName,
                                                            const QString& indexText) const
{
    QVector<TAdsFieldDef> fields;
    try {
        connection.Connect();
        fields = TAdsCatalog::Fields(connection, tableName);
    } catch (const EADSDatabaseError&) {
        // Only an ADS database error counts as cannot-open; other exceptions pass out to the
        // caller.
        return csCannotOpen;
    }
    if (fields.isEmpty())
        return csCannotOpen;
    const qsizetype wanted = Structure.size();
    // With the Reconstruct option, the table counts as the same only when it has more fields than
    // the structure, so 5 fields against 5 wanted gives csDiffers.
    if (HasOption(indexText, u"Reconstruct"_s))
        return fields.size() > wanted ? csSame : csDiffers;
    if (wanted > fields.size())
        return csDiffers;
    // A table with extra fields counts as the same, and none of its fields are compared.
    if (fields.size() > wanted)
        return csSame;
    for (qsizetype i = 0; i < wanted; ++i) {
        const TStruct& entry = Structure.at(i);
        const TAdsFieldDef& field = fields.at(i);
        const TAdsFieldType type = EngineType(entry.FieldType);
        // Blob-like fields are compared by name and type only. Other fields must also be at least
        // the wanted size, so a wider existing field is accepted.
        const int size = IsBlobLike(type) ? 1 : int(entry.Size);
        if (field.name.compare(entry.Name, Qt::CaseInsensitive) != 0 || field.type != type)
            return csDiffers;
        if (!IsBlobLike(type) && field.size < size)
            return csDiffers;
    }
    return csSame;
}

} // namespace qn
