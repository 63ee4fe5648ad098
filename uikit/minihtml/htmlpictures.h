#pragma once

#include "uikit/minihtml/pictureframes.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace qn {

// Named pictures that a program puts at the disposal of its rich texts ("<IMG src=\"logo\">").
// Names match regardless of case. A picture of several frames shows the frame its clock has
// reached.
class TPictureContainer
{
public:
    void add(const QString& name, const QImage& image);
    void add(const QString& name, const TPictureFrames& frames);
    // The frame to draw now; a null image when the name is unknown.
    QImage find(const QString& name, TFrameMark* mark = nullptr) const;
    // An animated picture drawn since the last change reported has reached another frame.
    bool FrameChanged() const { return m_pictures.FrameChanged(); }
    bool AnimationShown() const { return m_pictures.AnimationShown(); }
    void SetClock(TAnimatedPictures::TClock clock) { m_pictures.SetClock(std::move(clock)); }

private:
    TAnimatedPictures m_pictures;
};

// Pictures addressed by a value with "://". Only "RES://name" (a resource of the program) and
// "FILE://path" inside one of the allowed folders are ever loaded; any other scheme, a path
// outside those folders or one that leaves them through ".." or a link gives an empty picture.
// Rich texts come from outside (templates, notes), so they must not read arbitrary files.
class THtmlPictureCache
{
public:
    void setAllowedFolders(const QStringList& folders);
    // Loads at once on first use (every frame); remembers failures as empty pictures. The
    // frame to draw now.
    QImage picture(const QString& value, TFrameMark* mark = nullptr);
    int size() const { return m_pictures.Count(); }
    // An animated picture drawn since the last change reported has reached another frame.
    bool FrameChanged() const { return m_pictures.FrameChanged(); }
    bool AnimationShown() const { return m_pictures.AnimationShown(); }
    void SetClock(TAnimatedPictures::TClock clock) { m_pictures.SetClock(std::move(clock)); }

private:
    TPictureFrames load(const QString& value) const;
    bool allowedFile(const QString& path, QString& canonical) const;

    QStringList m_allowedFolders;
    TAnimatedPictures m_pictures;
};

// A text drawn with these pictures (either may be none) must be drawn again: an animated
// picture drawn since has reached another frame.
bool PictureFrameChanged(const THtmlPictureCache* cache, const TPictureContainer* container);
// A text drawn with these pictures shows an animated one.
bool PictureAnimationShown(const THtmlPictureCache* cache, const TPictureContainer* container);

} // namespace qn
