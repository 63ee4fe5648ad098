#pragma once

#include <QByteArray>

namespace qn {

// The two short sounds of the history menu as WAV data: one when an entry is deleted, one
// when an entry is added.
QByteArray HistoryDeletedSound();
QByteArray HistoryAddedSound();

// A sine tone as 16-bit mono PCM WAV at 22050 Hz, faded in and out so it does not click.
QByteArray ToneWave(int frequencyHz, int milliseconds);

} // namespace qn
