#pragma once

#include "wire/servicestream.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace qn {

class TByteReader;

// A service container: the header value list and the items; it owns its items.
//
// Bytes (integers 32-bit little-endian):
//   item count N; header length L and L bytes (name=value lines, each ended by CR LF);
//   N items, each five times part size S and S bytes (parts 0 to 4).
// Neither the container nor any part may exceed kMaxServiceStreamSize bytes; a reader takes
// at most kMaxServiceItems items and kMaxServiceEntries unpacked entries.
class TCustomServiceStreamStorage {
public:
    TCustomServiceStreamStorage() = default;
    virtual ~TCustomServiceStreamStorage() = default;
    TCustomServiceStreamStorage(const TCustomServiceStreamStorage&) = delete;
    TCustomServiceStreamStorage& operator=(const TCustomServiceStreamStorage&) = delete;

    TStringList& Header() { return m_header; }
    const TStringList& Header() const { return m_header; }
    qsizetype GetCount() const { return static_cast<qsizetype>(m_items.size()); }
    TServiceStream& GetItem(qsizetype index) { return *m_items.at(static_cast<size_t>(index)); }
    const TServiceStream& GetItem(qsizetype index) const { return *m_items.at(static_cast<size_t>(index)); }
    virtual TServiceStream& AddItem();
    virtual TServiceStream& AddExisting(std::unique_ptr<TServiceStream> item);

    // target becomes the container's bytes. Raises EBadStream ("Daten beschädigt: Falsche
    // Größe=...") instead of writing a container or part that no reader would accept.
    void SaveToStream(QByteArray& target) const;
    // Appends the items read. 8 bytes or fewer are an empty container (the header stays).
    // Raises EBadStream when the container or a part is too large, a size is negative or
    // runs past the end, or the items hold too many entries; the items read before stay. A buffer ending inside an item gives
    // that item with the missing parts empty.
    void LoadFromBuffer(QByteArrayView bytes);
    // The same; a large last part shares the bytes' storage instead of copying it.
    void LoadFromBuffer(const QByteArray& bytes);
    // One item's bytes (five times part size and part bytes) read and unpacked as
    // LoadFromBuffer reads the single item of a container with an empty header. Raises
    // EBadStream as LoadFromBuffer does, and "Daten beschädigt: Eintrag unvollständig" when
    // the bytes hold no item.
    static TServiceStream LoadSingleItem(const QByteArray& itemBytes);
    // Byte size of the last buffer loaded.
    qint64 LastSize() const { return m_lastSize; }

protected:
    // Checks the whole size, reads N and the header, then the items while size fields
    // remain. checkPartSize applies the per-part limit; raw keeps each item packed (only its
    // service name read) with its complete bytes as the raw block.
    void LoadItems(const QByteArray& bytes, bool checkPartSize, bool raw);
    // N, L and the header lines.
    QByteArray HeadBytes() const;

    std::vector<std::unique_ptr<TServiceStream>> m_items;

private:
    // One item from the reader's position: its parts while size fields remain.
    static std::unique_ptr<TServiceStream> ReadItem(TByteReader& reader, bool checkPartSize, bool raw);

    TStringList m_header;
    qint64 m_lastSize = 0;
};

// The container of requests and replies.
class TServiceStreamStorage : public TCustomServiceStreamStorage { };

} // namespace qn
