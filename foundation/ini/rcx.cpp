/*
 * Implements the RCx cipher. RCxInit builds the 256-byte permutation from the key. step advances
 * the state by one key stream byte, and crypt XORs each byte with that stream byte and folds the
 * plain byte into the feedback byte. Both sides must start from states set up with the same key
 * and must process the same bytes in the same order, because every byte changes the state for the
 * next one. The String helpers own a temporary state and wipe it afterwards; the Str and Buffer
 * routines advance the caller's state, so consecutive calls continue one stream.
 */
#include "foundation/ini/rcx.h"

namespace qn {

namespace {

// Constants of the key schedule's generator. Files enciphered by one build are read by
// another only while these stay the same: never change them.
constexpr uint32_t kInitial = 0x3C6EF372u;
constexpr uint32_t kMultiplier = 0x1EDu; // 493
constexpr uint32_t kModulus = 0x7FFFFFFFu;
constexpr uint32_t kAddend = 11u;

// Volatile writes so that wiping a state that is about to die is not optimised away.
void wipe(void* data, size_t size)
{
    auto* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t n = 0; n < size; ++n)
        bytes[n] = 0;
}

// Steps the state and returns the key stream byte for the next position.
uint8_t step(TRCxState& s)
{
    // i wraps at 256 through the uint8_t cast. The swap is skewed by the feedback byte, so the
    // permutation depends on every earlier plain byte.
    s.i = static_cast<uint8_t>(s.i + 1);
    const uint8_t t = s.permutation[s.i];
    s.j = static_cast<uint8_t>(s.j + t);
    s.permutation[s.i] = s.permutation[s.j] ^ s.feedback;
    s.permutation[s.j] = static_cast<uint8_t>(t - s.feedback);
    return s.permutation[static_cast<uint8_t>(t + s.permutation[s.i])];
}

template <bool Encrypt>
void crypt(TRCxState& state, const char* source, char* destination, qsizetype count)
{
    for (qsizetype n = 0; n < count; ++n) {
        const auto in = static_cast<uint8_t>(source[n]);
        const auto out = static_cast<uint8_t>(in ^ step(state));
        // Both directions feed in the plain byte, which is the input when encrypting and the
        // output when decrypting; this keeps the two states in step.
        state.feedback ^= Encrypt ? in : out;
        destination[n] = static_cast<char>(out);
    }
}

} // namespace

void RCxInit(TRCxState& state, QByteArrayView key)
{
    std::array<uint8_t, 256> derived{};
    // Worked start with an empty key: derived[0] = 0x72, and r becomes (0x3C6EF372 + 0x72 * 493) %
    // 0x7FFFFFFF + 11 = 1013960455. r stays below kModulus + 11, so adding at most 255 * 493 never
    // overflows 32 bits.
    uint32_t r = kInitial;
    for (int n = 0; n < 256; ++n) {
        state.permutation[n] = static_cast<uint8_t>(n);
        // A key shorter than 256 bytes repeats. An empty key contributes 0, so the schedule then
        // comes from r alone.
        const uint8_t keyByte = key.isEmpty() ? 0 : static_cast<uint8_t>(key[n % key.size()]);
        derived[n] = static_cast<uint8_t>(keyByte ^ (r & 0xFF));
        r = (r + derived[n] * kMultiplier) % kModulus + kAddend;
    }
    state.i = 0;
    state.j = 0;
    // feedback takes bits 8 to 15 of the final r, and the swap index t starts from bits 0 to 7.
    state.feedback = static_cast<uint8_t>(r >> 8);
    uint8_t t = static_cast<uint8_t>(r);
    for (int n = 0; n < 256; ++n) {
        t = static_cast<uint8_t>(t + state.permutation[n] + derived[n]);
        std::swap(state.permutation[n], state.permutation[t]);
    }
    // derived holds key material, so it is wiped before the stack frame is released.
    wipe(derived.data(), derived.size());
}

void RCxClear(TRCxState& state)
{
    wipe(&state, sizeof state);
}

void RCxEncryptBuffer(TRCxState& state, const char* source, char* destination, qsizetype count)
{
    crypt<true>(state, source, destination, count);
}

void RCxDecryptBuffer(TRCxState& state, const char* source, char* destination, qsizetype count)
{
    crypt<false>(state, source, destination, count);
}

QByteArray RCxEncryptStr(TRCxState& state, QByteArrayView data)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    RCxEncryptBuffer(state, data.data(), out.data(), data.size());
    return out;
}

QByteArray RCxDecryptStr(TRCxState& state, QByteArrayView data)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    RCxDecryptBuffer(state, data.data(), out.data(), data.size());
    return out;
}

QByteArray RCxEncryptString(QByteArrayView data, QByteArrayView key)
{
    TRCxState state;
    RCxInit(state, key);
    QByteArray out = RCxEncryptStr(state, data);
    RCxClear(state);
    return out;
}

QByteArray RCxDecryptString(QByteArrayView data, QByteArrayView key)
{
    TRCxState state;
    RCxInit(state, key);
    QByteArray out = RCxDecryptStr(state, data);
    RCxClear(state);
    return out;
}

} // namespace qn
