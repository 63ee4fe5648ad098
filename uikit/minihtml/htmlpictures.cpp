#include "uikit/minihtml/htmlpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace qn {

namespace {

// Bounds what a single picture may cost, whatever its file claims.
constexpr int maxPictureSide = 4096;

QImage readImage(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxPictureSide || size.height() > maxPictureSide))
        return {};
    return reader.read();
}

} // namespace

void TPictureContainer::add(const QString& name, const QImage& image)
{
    m_pictures.insert(name.toUpper(), image);
}

QImage TPictureContainer::find(const QString& name) const
{
    return m_pictures.value(name.toUpper());
}

void THtmlPictureCache::setAllowedFolders(const QStringList& folders)
{
    m_allowedFolders.clear();
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            m_allowedFolders.append(canonical);
    }
    m_pictures.clear();
}

QImage THtmlPictureCache::picture(const QString& value)
{
    const auto found = m_pictures.constFind(value);
    if (found != m_pictures.constEnd())
        return *found;
    QImage image = load(value);
    m_pictures.insert(value, image);
    return image;
}

QImage THtmlPictureCache::load(const QString& value) const
{
    static constexpr QLatin1StringView resourceScheme("RES://");
    static constexpr QLatin1StringView fileScheme("FILE://");
    if (value.startsWith(resourceScheme, Qt::CaseInsensitive)) {
        const QString name = value.mid(resourceScheme.size());
        if (name.isEmpty() || name.contains(QLatin1StringView("..")))
            return {};
        return readImage(QStringLiteral(":/") + name);
    }
    if (value.startsWith(fileScheme, Qt::CaseInsensitive)) {
        QString canonical;
        if (!allowedFile(value.mid(fileScheme.size()), canonical))
            return {};
        return readImage(canonical);
    }
    return {};
}

bool THtmlPictureCache::allowedFile(const QString& path, QString& canonical) const
{
    QString native = path;
    native.replace(u'\\', u'/');
    canonical = QFileInfo(native).canonicalFilePath(); // empty when missing; links resolved
    if (canonical.isEmpty())
        return false;
    for (const QString& folder : m_allowedFolders) {
        if (canonical.startsWith(folder + u'/'))
            return true;
    }
    return false;
}

} // namespace qn
