#pragma once

#include <QByteArray>

#include <memory>

namespace qn {

// The one way the programs make sounds: WAV data from memory, played in the order given,
// never two at once. Play keeps its own copy of the data, so the caller may load the next
// sound at once.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    virtual void Play(QByteArray wav) = 0;
};

// The machine's output (Qt Multimedia). Without an audio device it logs that once and
// plays nothing.
std::shared_ptr<ISoundOutput> MachineSoundOutput();

} // namespace qn
