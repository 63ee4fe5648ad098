/*
 * Builds WAV data in memory: a 44-byte RIFF header followed by 16-bit mono samples of a sine that
 * fades in and out. The two history sounds are fixed calls of ToneWave.
 */
#include "phonedesk/historysounds.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace qn {

namespace {

constexpr int kSampleRate = 22050;
// 22050 / 200 = 110 samples fade in and out.
constexpr int kFadeSamples = kSampleRate / 200; // 5 ms

void Append32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void Append16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray ToneWave(int frequencyHz, int milliseconds)
{
    // Negative lengths count as zero, which gives a header with no samples. 120 ms gives 120 *
    // 22050 / 1000 = 2646 samples, which is 5292 data bytes.
    const int samples = std::max(0, milliseconds) * kSampleRate / 1000;
    const quint32 dataBytes = quint32(samples) * 2;
    QByteArray wav;
    wav.reserve(44 + int(dataBytes));
    wav.append("RIFF");
    // The RIFF size is the file length less 8: the 36 header bytes after it plus the data.
    Append32(wav, 36 + dataBytes);
    wav.append("WAVEfmt ");
    Append32(wav, 16);
    Append16(wav, 1); // PCM
    Append16(wav, 1); // mono
    Append32(wav, kSampleRate);
    // Byte rate and block align for 2 bytes per mono sample, then 16 bits per sample.
    Append32(wav, kSampleRate * 2);
    Append16(wav, 2);
    Append16(wav, 16);
    wav.append("data");
    Append32(wav, dataBytes);
    for (int i = 0; i < samples; ++i) {
        // The fade rises over the first 110 samples and falls over the last 110, and is 1.0
        // between them; the last sample is exactly 0.
        const double fade = std::min({1.0, double(i) / kFadeSamples, double(samples - 1 - i) / kFadeSamples});
        // The peak is 0.4 of full scale.
        const double value = 0.4 * fade * std::sin(2 * std::numbers::pi * frequencyHz * i / kSampleRate);
        // The signed sample goes through qint16 so a negative value keeps its two's-complement
        // bits in the unsigned writer.
        Append16(wav, quint16(qint16(std::lround(value * 32767))));
    }
    return wav;
}

// Delete and add differ only in pitch: 440 Hz and 880 Hz, 120 ms each.
QByteArray HistoryDeletedSound() { return ToneWave(440, 120); }
QByteArray HistoryAddedSound() { return ToneWave(880, 120); }

} // namespace qn
