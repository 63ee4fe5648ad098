#include "phonedesk/databinding/headerlayout.h"

#include "foundation/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLoggingCategory>

namespace qn {

namespace {
Q_LOGGING_CATEGORY(lcLayout, "qn.phonedesk.layout")
// A layout file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxLayoutBytes = 65536;
} // namespace

bool SaveHeaderLayout(const QHeaderView& header, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || TAtomicFileWriter::replace(path, header.saveState()) != 0) {
        qCWarning(lcLayout) << "Spaltenanordnung nicht gespeichert:" << path;
        return false;
    }
    return true;
}

bool LoadHeaderLayout(QHeaderView& header, const QString& path, int minWidth, int maxWidth)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLayoutBytes)
        return false;
    const QByteArray state = file.readAll();
    // Tried on a scratch header first: a state that does not fit leaves the real one alone.
    QHeaderView scratch(header.orientation());
    scratch.setModel(header.model());
    if (!scratch.restoreState(state) || scratch.count() != header.count())
        return false;
    if (!header.restoreState(state))
        return false;
    for (int i = 0; i < header.count(); ++i) {
        const int width = header.sectionSize(i);
        if (width < minWidth || width > maxWidth)
            header.resizeSection(i, std::clamp(width, minWidth, maxWidth));
    }
    return true;
}

} // namespace qn
