/*
 * Implements the chunked slot list. ChunkOf allocates a chunk only when a row must be stored in
 * it. Insert and Erase ripple one slot across each chunk border rather than moving whole chunks,
 * and Resize keeps every slot at Size() and after empty.
 */
#include "dataset/rowslots.h"

#include <algorithm>

namespace qn {

const TRowSlots::TRow& TRowSlots::At(size_t index) const
{
    // A static empty row lets At return a reference even for a missing slot.
    static const TRow empty;
    if (index >= m_size || m_chunks[index / kChunkSize] == nullptr)
        return empty;
    return (*m_chunks[index / kChunkSize])[index % kChunkSize];
}

TRowSlots::TChunk& TRowSlots::ChunkOf(size_t c)
{
    if (m_chunks[c] == nullptr)
        m_chunks[c] = std::make_unique<TChunk>();
    return *m_chunks[c];
}

void TRowSlots::Set(size_t index, TRow row)
{
    // Clearing a slot that is already empty stops here, so it never allocates a chunk.
    if (row == nullptr && At(index) == nullptr)
        return;
    ChunkOf(index / kChunkSize)[index % kChunkSize] = std::move(row);
}

const TRowSlots::TRow& TRowSlots::Insert(size_t index, TRow row)
{
    // Growing first leaves the new last slot empty, so the carry pushed off the end of the last
    // chunk is always empty.
    Resize(m_size + 1);
    if (index + 1 == m_size) {
        // Appending: the new last slot is empty, nothing moves.
        Set(index, std::move(row));
        return At(index);
    }
    // Each chunk passes its last slot on to the next; an empty chunk passes an empty slot
    // on untouched unless a row comes in.
    TRow carry = std::move(row);
    // Example: with Size() 2048, an insert at 1020 shifts slots 1020..1022 to 1021..1023. Old 1023
    // is carried to 1024, and 1024..2047 shift to 1025..2048.
    for (size_t c = index / kChunkSize, o = index % kChunkSize; c < m_chunks.size(); ++c, o = 0) {
        if (m_chunks[c] == nullptr && carry == nullptr)
            continue;
        TChunk& chunk = ChunkOf(c);
        TRow out = std::move(chunk.back());
        std::move_backward(chunk.begin() + static_cast<std::ptrdiff_t>(o), chunk.end() - 1, chunk.end());
        chunk[o] = std::move(carry);
        carry = std::move(out);
    }
    return At(index);
}

TRowSlots::TRow TRowSlots::Erase(size_t index)
{
    TRow removed;
    for (size_t c = index / kChunkSize, o = index % kChunkSize; c < m_chunks.size(); ++c, o = 0) {
        TRow in;
        // Each chunk takes the first slot of the next chunk into its last slot, the reverse of
        // Insert's carry.
        if (c + 1 < m_chunks.size() && m_chunks[c + 1] != nullptr)
            in = std::move(m_chunks[c + 1]->front());
        if (m_chunks[c] == nullptr && in == nullptr)
            continue;
        TChunk& chunk = ChunkOf(c);
        if (c == index / kChunkSize)
            removed = std::move(chunk[o]);
        std::move(chunk.begin() + static_cast<std::ptrdiff_t>(o) + 1, chunk.end(), chunk.begin() + static_cast<std::ptrdiff_t>(o));
        chunk.back() = std::move(in);
    }
    Resize(m_size - 1);
    return removed;
}

void TRowSlots::Resize(size_t count)
{
    // Shrinking into the middle of a chunk clears that chunk's tail, which releases the rows and
    // keeps the empty-tail rule. Whole chunks past count go with the vector resize.
    if (count < m_size && count % kChunkSize != 0 && m_chunks[count / kChunkSize] != nullptr) {
        TChunk& last = *m_chunks[count / kChunkSize];
        std::fill(last.begin() + static_cast<std::ptrdiff_t>(count % kChunkSize), last.end(), nullptr);
    }
    m_chunks.resize(ChunksFor(count));
    m_size = count;
}

} // namespace qn
