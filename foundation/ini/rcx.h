#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace qn {

// A byte stream cipher of the RC4 family with a feedback byte that takes in every plain
// byte, so encryption and decryption are separate operations. Enciphering keeps the length;
// enciphered values are bytes, never text.
struct TRCxState {
    std::array<uint8_t, 256> permutation{};
    uint8_t i = 0;
    uint8_t j = 0;
    uint8_t feedback = 0;
};

// The key schedule. An empty key schedules from the generator alone.
void RCxInit(TRCxState& state, QByteArrayView key);
void RCxClear(TRCxState& state);

// Byte-wise; source and destination may be the same buffer.
void RCxEncryptBuffer(TRCxState& state, const char* source, char* destination, qsizetype count);
void RCxDecryptBuffer(TRCxState& state, const char* source, char* destination, qsizetype count);

QByteArray RCxEncryptStr(TRCxState& state, QByteArrayView data);
QByteArray RCxDecryptStr(TRCxState& state, QByteArrayView data);

// With a state of their own, initialised with the key and wiped afterwards.
QByteArray RCxEncryptString(QByteArrayView data, QByteArrayView key);
QByteArray RCxDecryptString(QByteArrayView data, QByteArrayView key);

} // namespace qn
