#pragma once

#include "uikit/sound/soundoutput.h"

#include <QBuffer>
#include <QObject>

#include <deque>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace qn {

// Sounds through Qt Multimedia, one after the other: the next starts when the last ended
// or failed.
class TQtSoundOutput : public QObject, public ISoundOutput {
public:
    TQtSoundOutput();
    ~TQtSoundOutput() override;

    void Play(QByteArray wav) override;

private:
    void PlayNext();

    std::deque<QByteArray> m_queue;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QBuffer> m_playing;
    bool m_noDeviceTold = false;
};

} // namespace qn
