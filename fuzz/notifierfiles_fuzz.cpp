// Any bytes as "BasisAccounts.txt", as "Struct" lines and as a row stream against them: the
// readers never fail, the "ID" field is always an integer and at most 100 rows are kept.
#include "callpopup/basisaccounts.h"
#include "callpopup/messagerows.h"
#include "callpopup/messagestructure.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    qn::TBasisAccounts accounts;
    if (!accounts.Load(device))
        __builtin_trap();
    if (accounts.Count() != qn::TBasisAccounts::Parse(bytes).size())
        __builtin_trap();
    (void)accounts.FindAccount(QStringLiteral("info@firma.de"));

    // The first line as structure, the rest as rows.
    const qsizetype split = bytes.indexOf('\n');
    const QByteArray structure = split < 0 ? bytes : bytes.left(split);
    const QList<qn::TFieldDef> fields = qn::MessageFieldDefs(structure);
    for (const qn::TFieldDef& field : fields) {
        if (field.name == u"ID" && field.type != qn::ftInteger)
            __builtin_trap();
    }
    const qn::TMessageRows rows(fields, split < 0 ? QByteArray() : bytes.mid(split + 1));
    if (rows.Count() > qn::TMessageRows::kLoadLimit)
        __builtin_trap();
    for (int row = 0; row < rows.Count(); ++row)
        (void)rows.Text(row, QStringLiteral("MSGFROM"));
    return 0;
}
