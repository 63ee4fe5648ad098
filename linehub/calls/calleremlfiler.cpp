#include "linehub/calls/calleremlfiler.h"

#include "foundation/files/fileretry.h"
#include "foundation/files/folders.h"
#include "wire/hashtext.h"

#include <QFile>

namespace qn {

namespace {

// Removes the temporary copy however filing ends.
class TTemporaryFile {
public:
    explicit TTemporaryFile(QString path) : m_path(std::move(path)) {}
    ~TTemporaryFile() { QFile::remove(m_path); }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

TFilePath TCallerEMLFiler::FileNote(const QByteArray& eml)
{
    const QString folder = GetTempFolder(QStringLiteral("IPCSERVER"));
    if (folder.isEmpty())
        throw std::runtime_error("no temp folder for the call note");
    TTemporaryFile temporary(folder + QString::number(HashOfNewGuid()) + QStringLiteral(".TMP"));
    SaveStreamToFileRetry(eml, temporary.Path());
    SetEmlFile(temporary.Path());
    FileMessage(ParseEmlHeader(eml, Now()), {}, {});
    return FilePath();
}

} // namespace qn
