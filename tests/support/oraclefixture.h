#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

namespace qn::test {

// The full path of a file under tests/oracle/.
QString oraclePath(const QString& relativePath);

// Rows of a golden file under tests/oracle/ (made by Free Pascal), split at tabs. The path
// is relative to tests/oracle, e.g. "textformats/textformats.tsv". Empty when missing.
QList<QStringList> oracleRows(const QString& relativePath);

// Texts compared as std::string print readably in failure messages.
inline std::string u8(const QString& text)
{
    return text.toStdString();
}

// A double written as the 16 hex digits of its bits.
double doubleFromBits(const QString& hex);

} // namespace qn::test
