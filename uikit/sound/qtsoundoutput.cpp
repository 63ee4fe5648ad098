/*
 * Plays WAV data through Qt Multimedia one sound at a time. Play queues the data, and PlayNext
 * takes the next queued sound into an in-memory buffer for a player created on first use. The end
 * of a sound, or a failed one, schedules PlayNext again, so the queue drains in order.
 */
#include "uikit/sound/qtsoundoutput.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace qn {

namespace {
Q_LOGGING_CATEGORY(lcSound, "qn.sound")
}

TQtSoundOutput::TQtSoundOutput() = default;

TQtSoundOutput::~TQtSoundOutput()
{
    // Stops playback before the player and the buffer it reads from are destroyed.
    if (m_player)
        m_player->stop();
}

void TQtSoundOutput::Play(QByteArray wav)
{
    if (wav.isEmpty())
        return;
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // With no output device the sound is dropped, and this is logged only the first time.
        if (!std::exchange(m_noDeviceTold, true))
            qCInfo(lcSound) << "no audio device: sounds are not played";
        return;
    }
    m_queue.push_back(std::move(wav));
    // An empty m_playing means nothing is playing, so the new sound starts at once.
    if (!m_playing)
        PlayNext();
}

void TQtSoundOutput::PlayNext()
{
    if (m_player)
        m_player->stop();
    // The finished sound's buffer is released only after the player has stopped reading it.
    m_playing.reset();
    if (m_queue.empty())
        return;
    // The player and its output are created on first use and kept for later sounds.
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_audio = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_audio.get());
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                QMetaObject::invokeMethod(this, [this] { PlayNext(); }, Qt::QueuedConnection);
        });
        connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
            qCInfo(lcSound) << "sound not played:" << text;
            QMetaObject::invokeMethod(this, [this] { PlayNext(); }, Qt::QueuedConnection);
        });
    }
    // The buffer owns the sound's bytes and stays alive until the next PlayNext.
    m_playing = std::make_unique<QBuffer>();
    m_playing->setData(m_queue.front());
    m_queue.pop_front();
    m_playing->open(QIODevice::ReadOnly);
    // The name ending in ".wav" gives the player a hint of the data's format.
    m_player->setSourceDevice(m_playing.get(), QUrl(QStringLiteral("sound.wav")));
    m_player->play();
}

std::shared_ptr<ISoundOutput> MachineSoundOutput()
{
    // Each call makes a new, independent output with its own queue.
    return std::make_shared<TQtSoundOutput>();
}

} // namespace qn
