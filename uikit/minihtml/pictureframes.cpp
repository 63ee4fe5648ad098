/*
 * Reads a picture file into frames with a delay for each, and maps elapsed time onto a frame by
 * walking those delays around one full cycle. TAnimatedPictures keeps frame sets by key, reads one
 * clock started at construction, and remembers which frame of each animated picture was last
 * drawn. A caller takes an image and a TFrameMark from Current, calls Drawn on the mark after
 * painting, and later asks FrameChanged whether any drawn picture has moved on; a yes wipes the
 * record, so the next paint builds it again.
 */
#include "uikit/minihtml/pictureframes.h"

#include <QElapsedTimer>
#include <QImageReader>

#include <memory>

namespace qn {

namespace {

// Browsers show a frame without a delay (or a very short one) for a tenth of a second.
constexpr int kShortestDelayMs = 20;
// Any delay under kShortestDelayMs, such as 0, becomes this value.
constexpr int kDefaultDelayMs = 100;

} // namespace

// A null image leaves the object empty, so isNull() holds and FrameAt returns 0.
TPictureFrames::TPictureFrames(const QImage& still)
{
    if (!still.isNull()) {
        m_frames.append(still);
        m_delaysMs.append(kDefaultDelayMs);
        m_cycleMs = kDefaultDelayMs;
    }
}

// The header size can reject the file before any frame is decoded. Reading stops at a failed read,
// an oversized frame (the earlier frames stay), a format without animation, the end of the file or
// kMaxFrames.
TPictureFrames TPictureFrames::Read(const QString& path, int maxSide)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        return {};
    TPictureFrames frames;
    while (frames.m_frames.size() < kMaxFrames) {
        const QImage frame = reader.read();
        if (frame.isNull() || frame.width() > maxSide || frame.height() > maxSide)
            break;
        const int delay = reader.nextImageDelay();
        frames.m_frames.append(frame);
        frames.m_delaysMs.append(delay < kShortestDelayMs ? kDefaultDelayMs : delay);
        frames.m_cycleMs += frames.m_delaysMs.last();
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    return frames;
}

int TPictureFrames::FrameAt(qint64 elapsedMs) const
{
    if (m_frames.size() <= 1 || m_cycleMs <= 0)
        return 0;
    // Negative times count as 0. With delays 100, 50 and 200 the cycle is 350: 480 ms gives 130,
    // passing frame 0 leaves 30, which is under 50, so frame 1.
    qint64 into = qMax<qint64>(0, elapsedMs) % m_cycleMs;
    for (int index = 0; index < m_delaysMs.size(); ++index) {
        if (into < m_delaysMs[index])
            return index;
        into -= m_delaysMs[index];
    }
    return 0;
}

TAnimatedPictures::TAnimatedPictures()
{
    // The clock holds the timer by shared pointer, so copies of this object share one start time.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return started->elapsed(); };
}

void TAnimatedPictures::Insert(const QString& key, const TPictureFrames& frames)
{
    m_pictures.insert(key, frames);
    // A new frame set drops the old drawn frame, whose index belongs to the frames replaced.
    m_drawnFrames.remove(key);
}

void TFrameMark::Drawn() const
{
    if (pictures)
        pictures->Drawn(key, frame);
}

QImage TAnimatedPictures::Current(const QString& key, TFrameMark* mark) const
{
    const auto found = m_pictures.constFind(key);
    if (found == m_pictures.constEnd())
        return {};
    const int frame = found->FrameAt(m_clock());
    // Only animated pictures fill the mark, so a still picture never reaches m_drawnFrames.
    if (mark && found->Animated())
        *mark = TFrameMark {this, key, frame};
    return found->Frame(frame);
}

bool TAnimatedPictures::FrameChanged() const
{
    const qint64 now = m_clock();
    for (auto it = m_drawnFrames.constBegin(); it != m_drawnFrames.constEnd(); ++it) {
        if (m_pictures.value(it.key()).FrameAt(now) != it.value()) {
            // Each change is reported once; the repaint it causes records the shown frames again.
            m_drawnFrames.clear();
            return true;
        }
    }
    return false;
}

void TAnimatedPictures::Clear()
{
    m_pictures.clear();
    m_drawnFrames.clear();
}

} // namespace qn
