/*
 * Creates a table from the structure a caller sends, or checks an existing table against it, and
 * packs the working item into an answer stream. The caller's rights are parsed first, and without
 * the create right nothing else runs. The item's folder is mapped and the connection is
 * reconnected to it, after setting aside a damaged database when asked. A table that differs from
 * the wanted structure is left unchanged. When the update right is present, the wanted structure
 * is written to a structure file, and that file and the table's paths are named in the item values
 * for the caller. Any std::exception clears the item and becomes the error text.
 */
#include "datagate/services/createoraltertable.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/damageddatabase.h"
#include "datagate/services/createdataset.h"
#include "datagate/services/serviceenvironment.h"
#include "datagate/services/serviceitemtext.h"
#include "foundation/files/atomicfile.h"
#include "foundation/files/stringlist.h"
#include "wire/internalmessage.h"
#include "wire/servicestream.h"

#include <QFile>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace qn {

Q_LOGGING_CATEGORY(lcCreateTable, "qn.datagate.createtable")

TTableRights TTableRights::FromText(const QString& text)
{
    // Entries are split by TStringList's comma rules and trimmed, so "CANRESTRUCT, CANUPDATE" sets
    // two rights.
    TStringList entries;
    entries.SetCommaText(text);
    TTableRights rights;
    for (const QString& entry : entries.List()) {
        const QString name = entry.trimmed();
        // Each name must match a right as a whole, ignoring case, so "CANCREATEX" grants nothing.
        // With |=, repeated or unknown entries never clear a right already set.
        rights.canCreate |= name.compare(u"CANCREATE"_s, Qt::CaseInsensitive) == 0;
        rights.canUpdate |= name.compare(u"CANUPDATE"_s, Qt::CaseInsensitive) == 0;
        rights.canRestruct |= name.compare(u"CANRESTRUCT"_s, Qt::CaseInsensitive) == 0;
    }
    return rights;
}

QString StructureFileName(const QString& folder, const QString& name)
{
    QString file = name;
    // Path separators and the drive colon are replaced, so the file cannot land in another folder.
    // For example, "..\\a/b:c" becomes "..SlashaSlashbDrivec".
    file.replace(u'\\', u"Slash"_s).replace(u'/', u"Slash"_s).replace(u':', u"Drive"_s, Qt::CaseInsensitive);
    QString native = folder;
    // A slash is added only when missing, so "/d/All" and "/d/All/" both give "/d/All/Kunden.txt".
    if (!native.endsWith(u'/'))
        native += u'/';
    return native + file + u".txt"_s;
}

void CreateOrAlterTable(TAdsConnection& connection, const QString& rightsText, TServiceStream item,
                        const TMapFolder& mapFolder, QList<TVariant>& result, QByteArray& answer)
{
    // The result is reset before any check, so a refusal leaves both status and error empty.
    result = NewResultArray();
    answer.clear();
    const TTableRights rights = TTableRights::FromText(rightsText);
    // Without the create right, the answer is an empty packed stream and the connection is never
    // touched.
    if (!rights.canCreate) {
        TServiceStream empty;
        empty.PackParts(TIdentity{});
        empty.WritePartsToStream(answer);
        return;
    }
    // The name is read outside the try so the catch handler can put it into the error text.
    const QString name = ItemElement(item, 0);
    try {
        result[kResultStatus] = QString(u"Tabelle "_s + name + u" wird versucht zu erzeugen.."_s);
        // Errors from mapFolder, such as a path without a drive or one leaving the root, are
        // thrown here and become the error text in the catch below.
        const QString folder = mapFolder(ItemElement(item, 9));
        // The connect path is changed only while disconnected, and Connect waits until after the
        // aside step so it opens the database that is actually in place.
        connection.Disconnect();
        connection.SetConnectPath(folder);
        // A table whose rows are made again from elsewhere ("RenewDamaged"): a damaged
        // database is set aside, and the table is made in a new one.
        if (item.Values().Values(u"RenewDamaged"_s) == u"1"_s) {
            // An empty return means nothing was set aside.
            const QString aside = TDamagedDatabase::SetAsideIfDamaged(folder, QDateTime::currentDateTime());
            if (!aside.isEmpty())
                qCWarning(lcCreateTable).noquote() << "damaged database set aside as" << aside;
        }
        // Connecting after the aside step means a damaged database that was set aside is not the
        // one opened.
        connection.Connect();
        // A structure no table can have is an error, before any file is touched.
        TCreateDataset::CheckDefinitions(item.Structure());
        const QString structureFile = StructureFileName(folder, name);
        TCreateDataset creator;
        switch (creator.CreateTable(item.Structure(), folder, {}, name)) {
        case TCreateDataset::crCreated:
            // A structure file left from an earlier change request is stale once the table exists
            // in the wanted form.
            QFile::remove(structureFile);
            result[kResultStatus] = QString(u"Tabelle "_s + name + u" wurde erzeugt"_s);
            break;
        case TCreateDataset::crFailed:
            QFile::remove(structureFile);
            result[kResultStatus] = QString(u"Tabelle kann nicht ezeugt werden: "_s + name);
            // The caller looks at the error text only: a failure must show there.
            result[kResultError] = QString(u"Fehler bei Tabelle "_s + name + u' ' + creator.LastError);
            break;
        case TCreateDataset::crExists:
            result[kResultStatus] = QString(u"Tabelle "_s + name + u" existiert"_s);
            // A csCannotOpen result keeps the "existiert" status and leaves any structure file as
            // it is.
            switch (creator.CheckStructure(connection, name, item.Structure().IndexText)) {
            case TCreateDataset::csSame:
                QFile::remove(structureFile);
                break;
            case TCreateDataset::csDiffers:
                if (rights.canUpdate) {
                    result[kResultStatus] = QString(u"Tabelle "_s + name + u"  wird geändert"_s);
                    // These values reach the caller because the item itself is packed into the
                    // answer at the end.
                    item.Values().SetValue(u"R_TableName"_s, folder + name);
                    item.Values().SetValue(u"R_Root"_s, folder);
                    item.Values().SetValue(u"R_StructFile"_s, structureFile);
                    // The structure part's text is preferred as it was sent; it is serialised
                    // again only when that part is empty.
                    QByteArray text = item.GetPart(TServiceStream::StructurePart);
                    if (text.isEmpty())
                        text = item.Structure().ToText();
                    // A non-zero return is a failed write; the throw lands in the catch, which
                    // clears the item, so no half-filled R_ values go back.
                    if (TAtomicFileWriter::replace(structureFile, text) != 0)
                        throw EADSDatabaseError(u"Strukturdatei kann nicht geschrieben werden: "_s + structureFile);
                } else {
                    QFile::remove(structureFile);
                    result[kResultStatus] = QString(u"Kein Recht zum Ändern von "_s + name);
                }
                break;
            case TCreateDataset::csCannotOpen:
                break;
            }
            break;
        }
    } catch (const std::exception& error) {
        // Clearing the item makes an error answer carry no values and no structure.
        item.Clear();
        result[kResultError] = QString(u"Fehler bei Tabelle "_s + name + u' ' + TServiceEnvironment::CleanError(error));
    }
    item.PackParts(TIdentity{});
    item.WritePartsToStream(answer);
    // The connection is closed on both the normal and the caught-error paths.
    connection.Disconnect();
}

} // namespace qn
