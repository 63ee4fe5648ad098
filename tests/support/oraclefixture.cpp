/*
 * Locates and reads golden files under the source tree's tests/oracle folder. oracleRows splits a
 * UTF-8 file into rows of tab-separated fields. doubleFromBits rebuilds a double from the hex
 * digits of its bit pattern.
 */
#include "tests/support/oraclefixture.h"

#include <QFile>

#include <cstring>

namespace qn::test {

// Not __FILE__: a compiler cache may compile with paths relative to the build folder.
QString oraclePath(const QString& relativePath)
{
    return QStringLiteral(QN_SOURCE_DIR "/tests/oracle/") + relativePath;
}

QList<QStringList> oracleRows(const QString& relativePath)
{
    QFile file(oraclePath(relativePath));
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QString text = QString::fromUtf8(file.readAll());
    // Empty lines, including the one after a final newline, give no row.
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
