#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace qn {

// The frames of a picture and how long each shows; a still picture has one frame.
class TPictureFrames {
public:
    TPictureFrames() = default;
    explicit TPictureFrames(const QImage& still);

    // Every frame of a picture file (at most kMaxFrames); empty when a side exceeds maxSide
    // or the file is no picture.
    static TPictureFrames Read(const QString& path, int maxSide);
    static constexpr int kMaxFrames = 256;

    bool isNull() const { return m_frames.isEmpty(); }
    bool Animated() const { return m_frames.size() > 1; }
    // The frame shown that many milliseconds after the picture started; the frames repeat.
    int FrameAt(qint64 elapsedMs) const;
    QImage Frame(int index) const { return m_frames.value(index); }

private:
    QList<QImage> m_frames;
    QList<int> m_delaysMs;
    qint64 m_cycleMs = 0;
};

class TAnimatedPictures;

// A frame of a moving picture as it was handed out; drawing it tells its pictures so.
struct TFrameMark {
    const TAnimatedPictures* pictures = nullptr; // none for a still picture
    QString key;
    int frame = 0;

    bool Animated() const { return pictures != nullptr; }
    void Drawn() const;
};

// Named pictures that move: each shows the frame its clock has reached, and FrameChanged
// tells whether an animated one drawn since the last change reported has reached another
// frame. Only drawing counts: a measure or hit test in between does not hide a change.
class TAnimatedPictures {
public:
    using TClock = std::function<qint64()>; // milliseconds, rising

    TAnimatedPictures();
    void SetClock(TClock clock) { m_clock = std::move(clock); }

    void Insert(const QString& key, const TPictureFrames& frames);
    bool Contains(const QString& key) const { return m_pictures.contains(key); }
    // The frame to draw now; a null image for an unknown key. mark: the frame, to report
    // once it is drawn.
    QImage Current(const QString& key, TFrameMark* mark = nullptr) const;
    void Drawn(const QString& key, int frame) const { m_drawnFrames.insert(key, frame); }
    // Reporting a change forgets the drawn frames: the repaint notes those still shown.
    bool FrameChanged() const;
    // A frame of an animated picture was drawn since the last change reported.
    bool AnimationShown() const { return !m_drawnFrames.isEmpty(); }
    void Clear();
    int Count() const { return int(m_pictures.size()); }

private:
    TClock m_clock;
    QHash<QString, TPictureFrames> m_pictures;
    mutable QHash<QString, int> m_drawnFrames; // animated pictures: the frame last drawn
};

} // namespace qn
