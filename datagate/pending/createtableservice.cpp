/*
 * Handles table-creation requests whose function name carries the rights as a comma list. With
 * CANCREATE, the item is read, the folder is mapped, and TCreateDataset either creates the table
 * or, if it already exists, checks its structure. When the structure differs and CANUPDATE is
 * given, the structure part is written to a per-table file; in the created, failed, same and
 * no-right cases that file is removed. The item's parts are written back into ResultStream in
 * every case, and the connection is closed at the end.
 */
#include "datagate/createtableservice.h"

#include "datagate/createdataset.h"
#include "datagate/serviceenvironment.h"
#include "foundation/stringlist.h"
#include "transport/internalmessage.h"
#include "transport/servicestream.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct TRights {
    bool canCreate = false;
    bool canUpdate = false;
};

TRights ParseRights(const QString& text)
{
    TStringList entries;
    entries.SetCommaText(text);
    TRights rights;
    for (const QString& entry : entries.List()) {
        // Matches whole entries without regard to case, so "cancreate,canupdate" grants both
        // rights and "CANCREATEX" grants neither.
        rights.canCreate = rights.canCreate || entry.compare(u"CANCREATE"_s, Qt::CaseInsensitive) == 0;
        rights.canUpdate = rights.canUpdate || entry.compare(u"CANUPDATE"_s, Qt::CaseInsensitive) == 0;
    }
    return rights;
}

QString NativeFolder(const QString& folder)
{
    QString native = folder;
    native.replace(u'\\', u'/');
    // For example, "D:\x" becomes "D:/x/".
    if (!native.endsWith(u'/'))
        native += u'/';
    return native;
}

} // namespace

QString TCreateTableService::StructureFileName(const QString& folder, const QString& name)
{
    QString file = name;
    // Path characters in the name are replaced, so "a/b:c" in folder "D:\x" gives
    // "D:/x/aSlashbDrivec.txt".
    file.replace(u'\\', u"Slash"_s).replace(u'/', u"Slash"_s).replace(u':', u"Drive"_s);
    return NativeFolder(folder) + file + u".txt"_s;
}

void TCreateTableService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                         const QList<TVariant>&, QList<TVariant>& result)
{
    result = NewResultArray();
    ResultStream.clear();
    const TRights rights = ParseRights(functionName);
    TServiceStream item;
    // Without CANCREATE, nothing is read and an empty item is still written back.
    if (rights.canCreate) {
        QString name;
        try {
            ReadServiceItem(itemStream, item);
            const QList<TVariant>& values = item.Message().Values;
            // values[0] is the table name and values[9] the folder; a missing folder maps the
            // empty path.
            name = values.isEmpty() ? QString() : values.at(0).ToString();
            result[kResultStatus] = u"Tabelle "_s + name + u" wird versucht zu erzeugen.."_s;
            const QString folder = m_environment.MapPath(values.size() > 9 ? values.at(9).ToString() : QString());
            // The service's own connection is moved to the table's folder, because CheckStructure
            // uses it.
            m_connection.Disconnect();
            m_connection.SetConnectPath(folder);
            m_connection.Connect();
            const QString structureFile = StructureFileName(folder, name);
            TCreateDataset creator;
            creator.cleanErrorText = m_environment.cleanErrorText;
            // No fill callback is passed, so autoincrement fields keep their type.
            switch (creator.CreateTable(item.Structure(), folder, {}, name)) {
            case TCreateDataset::crCreated:
                QFile::remove(structureFile);
                result[kResultStatus] = u"Tabelle "_s + name + u" wurde erzeugt"_s;
                break;
            case TCreateDataset::crFailed:
                QFile::remove(structureFile);
                result[kResultStatus] = u"Tabelle kann nicht ezeugt werden: "_s + name;
                break;
            case TCreateDataset::crExists:
                result[kResultStatus] = u"Tabelle "_s + name + u" existiert"_s;
                switch (creator.CheckStructure(m_connection, name, item.Structure().IndexText)) {
                case TCreateDataset::csSame:
                    QFile::remove(structureFile);
                    break;
                case TCreateDataset::csDiffers:
                    if (rights.canUpdate) {
                        result[kResultStatus] = u"Tabelle "_s + name + u"  wird geändert"_s;
                        item.Values().SetValue(u"R_TableName"_s, folder + name);
                        item.Values().SetValue(u"R_Root"_s, folder);
                        item.Values().SetValue(u"R_StructFile"_s, structureFile);
                        // QSaveFile replaces the target only on commit, so a failed write leaves
                        // no partial file; any failure throws into the error branch.
                        QSaveFile file(structureFile);
                        if (!file.open(QIODevice::WriteOnly)
                            || file.write(item.GetPart(TServiceStream::StructurePart)) < 0 || !file.commit())
                            throw std::runtime_error("Strukturdatei kann nicht geschrieben werden");
                    } else {
                        QFile::remove(structureFile);
                        result[kResultStatus] = u"Kein Recht zum Ändern von "_s + name;
                    }
                    break;
                case TCreateDataset::csCannotOpen:
                    // When the table cannot be opened, the status stays "exists" and the structure
                    // file is left as it is.
                    break;
                }
                break;
            }
        } catch (const std::exception& error) {
            // The item is cleared so that nothing half-read is written back along with the error.
            item.Clear();
            result[kResultError] = u"Fehler bei Tabelle "_s + name + u' ' + m_environment.CleanError(error);
        }
    }
    item.PackParts(TIdentity{});
    item.WritePartsToStream(ResultStream);
    m_connection.Disconnect();
}

} // namespace qn
