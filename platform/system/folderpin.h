#pragma once

#include <QString>

#include <memory>

namespace qn {

// A folder held by what it is, not by its name: tells cheaply whether a path still names
// that very folder, and whether the folder still lives where it was found. Holds one file
// descriptor while it lives (no file in the folder is opened).
class TFolderPin {
public:
    // The folder the path names now (links followed); null when it names none, or when the
    // system cannot tell a folder's place.
    static std::unique_ptr<TFolderPin> Take(const QString& path);
    ~TFolderPin();
    TFolderPin(const TFolderPin&) = delete;
    TFolderPin& operator=(const TFolderPin&) = delete;

    // Where the folder lived when it was pinned: its path without links, as realpath gives it.
    const QString& CanonicalPath() const { return m_canonical; }
    // True when the path names this folder now and the folder still lives at CanonicalPath.
    bool StillNamedBy(const QString& path) const;

private:
    TFolderPin(int fd, QString canonical);
    QString CurrentPlace() const;

    int m_fd;
    QString m_canonical;
};

} // namespace qn
