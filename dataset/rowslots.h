#pragma once

#include "dataset/recorddata.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace qn {

// The row slots of a provider: a list by index where a slot may be empty. Slots live in
// chunks that are allocated only when a row lands in them, so a list of a million empty
// slots costs a few kilobytes to make, keep and drop.
class TRowSlots {
public:
    using TRow = std::shared_ptr<TRecordData>;
    static constexpr size_t kChunkSize = 1024;

    size_t Size() const { return m_size; }
    bool Has(size_t index) const { return index < m_size && At(index) != nullptr; }
    // An empty slot (and one past the end) reads as nullptr.
    const TRow& At(size_t index) const;
    void Set(size_t index, TRow row);
    // Moves the slots from index on one place back; index may be Size().
    const TRow& Insert(size_t index, TRow row);
    // Takes the slot out and moves the ones after it one place forward.
    TRow Erase(size_t index);
    // New slots are empty; slots past count are dropped.
    void Resize(size_t count);
    void Reserve(size_t count) { m_chunks.reserve(ChunksFor(count)); }
    void Clear() { Resize(0); }

    // Calls visit(TRecordData&) for every row held at or after from, in index order.
    template <class TVisit> void ForEachRow(size_t from, TVisit visit) const
    {
        for (size_t c = from / kChunkSize; c < m_chunks.size(); ++c) {
            if (m_chunks[c] == nullptr)
                continue;
            for (size_t o = c == from / kChunkSize ? from % kChunkSize : 0; o < kChunkSize; ++o) {
                if (const TRow& row = (*m_chunks[c])[o])
                    visit(*row);
            }
        }
    }

private:
    using TChunk = std::array<TRow, kChunkSize>;
    static size_t ChunksFor(size_t count) { return (count + kChunkSize - 1) / kChunkSize; }
    TChunk& ChunkOf(size_t c);

    // Slots at Size() and after in an allocated chunk are always empty.
    std::vector<std::unique_ptr<TChunk>> m_chunks;
    size_t m_size = 0;
};

} // namespace qn
