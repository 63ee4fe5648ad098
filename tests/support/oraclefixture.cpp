#include "tests/support/oraclefixture.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace qn::test {

QList<QStringList> oracleRows(const QString& relativePath)
{
    const QString root = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../oracle/");
    QFile file(root + relativePath);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

double doubleFromBits(const QString& hex)
{
    const quint64 bits = hex.toULongLong(nullptr, 16);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace qn::test
