/*
 * Builds a table from a field structure: the definitions are checked, the table is created and
 * optionally filled inside one write transaction, and then indexes chosen by each field's second
 * flag are added, ending with the message view index. CheckStructure later compares a stored table
 * against the structure remembered by the last CreateTable.
 */
#include "datagate/services/createdataset.h"

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adstable.h"
#include "datagate/engine/messageviewindex.h"
#include "datagate/services/serviceenvironment.h"
#include "foundation/text/numbertext.h"
#include "foundation/files/stringlist.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Values of a field's second flag; any other value adds no index.
enum TIndexKind { ikNone = 0, ikPlain = 1, ikUnique = 2, ikDescending = 3, ikFullText = 4, ikPlainAndFullText = 5 };

TStringList OptionLines(const QString& indexText)
{
    TStringList lines;
    lines.SetText(indexText);
    return lines;
}

bool HasOption(const QString& indexText, const QString& name)
{
    const TStringList lines = OptionLines(indexText);
    // An option counts whether it is written as name=value or as a bare line.
    return lines.IndexOfName(name) >= 0 || lines.IndexOf(name) >= 0;
}

TAdsFieldType EngineType(qint32 type)
{
    return static_cast<TAdsFieldType>(type);
}

bool StorableType(qint32 type)
{
    // Only type codes in these two ranges can be stored as fields.
    return (type >= ftString && type <= ftTypedBinary) || (type >= ftFixedChar && type <= ftLargeint);
}

} // namespace

void TCreateDataset::CheckDefinitions(const TStructList& structure)
{
    if (structure.isEmpty())
        throw EADSDatabaseError(u"Keine Felder in der Strukturbeschreibung"_s);
    QSet<QString> names;
    for (const TStruct& entry : structure) {
        // Names are compared trimmed and in upper case, so 'Kunde' and ' KUNDE' count as the same
        // field.
        const QString name = entry.Name.trimmed().toUpper();
        if (name.isEmpty() || !StorableType(entry.FieldType) || names.contains(name))
            throw EADSDatabaseError(u"Ungültige Feldbeschreibung: \""_s + entry.Name + u"\" Typ "_s
                                    + QString::number(entry.FieldType));
        names.insert(name);
    }
}

QString TCreateDataset::StoredTableName(const QString& name)
{
    // Only a trailing extension is removed, in any case: 'Kunden.ADT' gives 'Kunden',
    // 'Kunden.adt.bak' stays as it is.
    return name.endsWith(u".adt"_s, Qt::CaseInsensitive) ? name.chopped(4) : name;
}

TCreateDataset::TCreateResult TCreateDataset::CreateTable(const TStructList& structure, const QString& folder,
                                                          const TFillCallback& fill, const QString& tableName)
{
    // Remembered before anything can fail, so CheckStructure compares against this structure even
    // after a failed creation.
    Folder = folder;
    Structure = structure;
    const QString name = StoredTableName(tableName);
    TAdsConnection connection;
    connection.SetConnectPath(folder);
    try {
        CheckDefinitions(structure);
        connection.Connect();
        // Checked inside the write transaction, so two creators never both create.
        TAdsTransaction transaction(connection);
        // An existing table ends here with crExists and no commit; LastError keeps its old text.
        if (TAdsCatalog::TableExists(connection, name))
            return crExists;
        TAdsCatalog::DropTable(connection, name); // what a broken earlier creation left
        TAdsTable table(&connection);
        table.SetTableName(name);
        for (const TStruct& entry : structure) {
            TAdsFieldType type = EngineType(entry.FieldType);
            // With a fill callback the counter field becomes a plain integer, so the table keeps
            // the numbers the callback writes.
            if (type == TAdsFieldType::AutoInc && fill)
                type = TAdsFieldType::Integer;
            // Memo fields get size 1 whatever the entry says.
            table.FieldDefs().push_back({entry.Name, type, type == TAdsFieldType::Memo ? 1 : int(entry.Size)});
        }
        table.CreateTable();
        table.Open();
        if (fill)
            fill(table);
        CreateIndexes(table, structure);
        table.Close();
        transaction.Commit();
        return crCreated;
    } catch (const std::exception& error) {
        LastError = TServiceEnvironment::CleanError(error);
    }
    return crFailed;
}

void TCreateDataset::CreateIndexes(TAdsTable& table, const TStructList& structure)
{
    const qint64 pageSize = StrToInt64Def(OptionLines(structure.IndexText).Values(u"AdsIndexPageSize"_s), 0);
    // The page size is used only when its low 16 bits are not all zero: 4096 applies, while a
    // missing or unreadable value (0) or 65536 keeps the default.
    if ((pageSize & 0xFFFF) != 0)
        table.SetIndexPageSize(int(pageSize));
    for (const TStruct& entry : structure) {
        const bool blobLike = IsBlobLike(EngineType(entry.FieldType));
        switch (entry.Flag2) {
        case ikPlain:
            // A blob-like field gets a full-text index instead of a plain one.
            if (blobLike)
                CreateFTSIndex(table, entry.Name);
            else
                table.AddIndex(entry.Name, entry.Name, ixCaseInsensitive);
            break;
        case ikUnique:
            table.AddIndex(entry.Name, entry.Name, ixUnique);
            break;
        case ikDescending:
            table.AddIndex(entry.Name, entry.Name, ixDescending | ixCaseInsensitive);
            break;
        case ikFullText:
            CreateFTSIndex(table, entry.Name);
            break;
        case ikPlainAndFullText:
            // For blob-like fields only the full-text index is made.
            if (!blobLike)
                table.AddIndex(entry.Name, entry.Name, ixCaseInsensitive);
            CreateFTSIndex(table, entry.Name);
            break;
        default:
            break;
        }
    }
    EnsureMessageViewIndex(*table.Connection(), table.TableName());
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
        // A table that cannot be opened and one without fields both give csCannotOpen.
        fields = TAdsCatalog::Fields(connection, StoredTableName(tableName));
    } catch (const EADSDatabaseError&) {
        return csCannotOpen;
    }
    if (fields.isEmpty())
        return csCannotOpen;
    const qsizetype wanted = Structure.size();
    // With the Reconstruct option only extra stored fields count as the same; an equal or smaller
    // field count gives csDiffers.
    if (HasOption(indexText, u"Reconstruct"_s))
        return fields.size() > wanted ? csSame : csDiffers;
    if (wanted > fields.size())
        return csDiffers;
    // More stored fields than wanted pass without comparing any of them.
    if (fields.size() > wanted)
        return csSame;
    for (qsizetype i = 0; i < wanted; ++i) {
        const TStruct& entry = Structure.at(i);
        const TAdsFieldDef& field = fields.at(i);
        const TAdsFieldType type = EngineType(entry.FieldType);
        if (field.name.compare(entry.Name, Qt::CaseInsensitive) != 0 || field.type != type)
            return csDiffers;
        // Stored sizes may be larger but not smaller: wanted 40, stored 50 is the same, stored 30
        // differs; blob sizes are not compared.
        if (!IsBlobLike(type) && field.size < int(entry.Size))
            return csDiffers;
    }
    return csSame;
}

} // namespace qn
