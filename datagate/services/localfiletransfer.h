#pragma once

#include "datagate/services/serverfolders.h"
#include "foundation/files/filestock.h"
#include "wire/servicestream.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qn {

// The file download and upload of direct file mode: a copy between the client's folder
// ("LocalRoot", an absolute native folder) and a folder under the server root ("RemoteRoot",
// a protocol path), both under the name "LocalFileName", which must stay inside both folders.
class TLocalFileTransfer {
public:
    enum class EDirection { Download, Upload };

    explicit TLocalFileTransfer(const TServerFolders& folders)
        : m_folders(folders), m_stock(std::make_unique<TFileStock>())
    {
    }

    // Empty on success, else the reason.
    QString Run(EDirection direction, const TServiceStream& item) const;

private:
    // Copies in blocks of at most 61440 bytes into a file written beside the target (one made
    // ahead when the stock has one) and then renamed over it; the target's folder is created
    // unless it is readyFolder, which the caller has just made sure of. The copy and its name
    // are synced before it counts as done. Empty on success, else the reason.
    QString CopyFileStream(const QString& source, const QString& target, const QString& readyFolder) const;

    const TServerFolders& m_folders;
    std::unique_ptr<TFileStock> m_stock;
};

} // namespace qn
