#include "uikit/minihtml/htmlpictures.h"

#include <QDir>
#include <QFileInfo>

namespace qn {

namespace {

// Bounds what a single picture may cost, whatever its file claims.
constexpr int maxPictureSide = 4096;

TPictureFrames readImage(const QString& path)
{
    return TPictureFrames::Read(path, maxPictureSide);
}

} // namespace

void TPictureContainer::add(const QString& name, const QImage& image)
{
    add(name, TPictureFrames(image));
}

void TPictureContainer::add(const QString& name, const TPictureFrames& frames)
{
    // Upper-casing here and in find is what makes names match regardless of case.
    m_pictures.Insert(name.toUpper(), frames);
}

QImage TPictureContainer::find(const QString& name, TFrameMark* mark) const
{
    return m_pictures.Current(name.toUpper(), mark);
}

void THtmlPictureCache::setAllowedFolders(const QStringList& folders)
{
    m_allowedFolders.clear();
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            m_allowedFolders.append(canonical);
    }
    // Pictures and refusals remembered under the old folders are dropped, so every value is judged
    // again against the new ones.
    m_pictures.Clear();
}

QImage THtmlPictureCache::picture(const QString& value, TFrameMark* mark)
{
    // A failed load is stored as well, as an empty frame set, so a refused or missing value is not
    // read again.
    if (!m_pictures.Contains(value))
        m_pictures.Insert(value, load(value));
    return m_pictures.Current(value, mark);
}

TPictureFrames THtmlPictureCache::load(const QString& value) const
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
    // Because ".." and links are resolved, "allowed/../secret" and a link in an allowed folder
    // that points elsewhere are judged by where they actually lead.
    canonical = QFileInfo(native).canonicalFilePath(); // empty when missing; links resolved
    if (canonical.isEmpty())
        return false;
    for (const QString& folder : m_allowedFolders) {
        // The added "/" keeps "/a/allowed" from admitting "/a/allowed2/x", and it keeps the folder
        // itself from matching.
        if (canonical.startsWith(folder + u'/'))
            return true;
    }
    return false;
}

bool PictureFrameChanged(const THtmlPictureCache* cache, const TPictureContainer* container)
{
    const bool cacheChanged = cache && cache->FrameChanged();
    const bool containerChanged = container && container->FrameChanged();
    return cacheChanged || containerChanged;
}

bool PictureAnimationShown(const THtmlPictureCache* cache, const TPictureContainer* container)
{
    return (cache && cache->AnimationShown()) || (container && container->AnimationShown());
}

} // namespace qn
