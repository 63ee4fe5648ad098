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

// Named pictures that move: each shows the frame its clock has reached, and FrameChanged
// tells whether an animated one drawn before has reached another frame since.
class TAnimatedPictures {
public:
    using TClock = std::function<qint64()>; // milliseconds, rising

    TAnimatedPictures();
    void SetClock(TClock clock) { m_clock = std::move(clock); }

    void Insert(const QString& key, const TPictureFrames& frames);
    bool Contains(const QString& key) const { return m_pictures.contains(key); }
    // The frame to draw now; a null image for an unknown key. animated: whether it moves.
    QImage Current(const QString& key, bool* animated = nullptr) const;
    bool FrameChanged() const;
    void Clear();
    int Count() const { return int(m_pictures.size()); }

private:
    TClock m_clock;
    QHash<QString, TPictureFrames> m_pictures;
    mutable QHash<QString, int> m_drawnFrames; // animated pictures: the frame last handed out
};

} // namespace qn
