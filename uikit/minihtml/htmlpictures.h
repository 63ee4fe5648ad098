#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

namespace qn {

// Named pictures that a program puts at the disposal of its rich texts ("<IMG src=\"logo\">").
// Names match regardless of case.
class TPictureContainer
{
public:
    void add(const QString& name, const QImage& image);
    // A null image when the name is unknown.
    QImage find(const QString& name) const;

private:
    QHash<QString, QImage> m_pictures;
};

// Pictures addressed by a value with "://". Only "RES://name" (a resource of the program) and
// "FILE://path" inside one of the allowed folders are ever loaded; any other scheme, a path
// outside those folders or one that leaves them through ".." or a link gives an empty picture.
// Rich texts come from outside (templates, notes), so they must not read arbitrary files.
class THtmlPictureCache
{
public:
    void setAllowedFolders(const QStringList& folders);
    // Loads at once on first use; remembers failures as empty pictures.
    QImage picture(const QString& value);
    int size() const { return int(m_pictures.size()); }

private:
    QImage load(const QString& value) const;
    bool allowedFile(const QString& path, QString& canonical) const;

    QStringList m_allowedFolders;
    QHash<QString, QImage> m_pictures;
};

} // namespace qn
