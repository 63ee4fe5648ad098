/*
 * Reads field definitions from structure text, given directly or read whole from a file in the
 * helper folder, and forces any field named ID to ftInteger.
 */
#include "callpopup/messagestructure.h"

#include "callpopup/basisaccounts.h"
#include "callpopup/boundedread.h"
#include "wire/fieldstructure.h"

#include <QFile>

namespace qn {

QList<TFieldDef> MessageFieldDefs(QByteArrayView structLines)
{
    QList<TFieldDef> fields = ReadFieldStructure(structLines);
    for (TFieldDef& field : fields) {
        // The match is exact and case-sensitive, so a field named "id" keeps its declared type.
        if (field.name == u"ID")
            field.type = ftInteger;
    }
    return fields;
}

QString MessageStructureFileName()
{
    return HelperFolder() + QStringLiteral("TEMLMemoryTable.Struct.txt");
}

std::optional<QList<TFieldDef>> LoadMessageTableStructure(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> text = ReadWhole(file);
    if (!text)
        return std::nullopt;
    return MessageFieldDefs(*text);
}

} // namespace qn
