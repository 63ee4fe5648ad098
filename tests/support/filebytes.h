#pragma once

#include <QByteArray>
#include <QString>

namespace qn::test {

// The whole file, or "<missing>" when it cannot be read.
QByteArray readFileBytes(const QString& path);
// Writes the file, creating its folder; a failure fails the running test.
void writeFileBytes(const QString& path, const QByteArray& data);

} // namespace qn::test
