#include "platform/processes/processstat_posix.h"

#include <QFile>
#include <QString>

namespace qn {

QList<QByteArray> ProcessStatFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses; it ends at the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 2).trimmed().split(' ');
}

} // namespace qn
