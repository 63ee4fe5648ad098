#pragma once

#include "wire/servicestreamstorage.h"

namespace qn {

// datagate's container: read from a request with or without unpacking the items, so that
// items for the remote application server can be forwarded unchanged.
class TServiceServerStreamStorage : public TServiceStreamStorage {
public:
    TServiceServerStreamStorage() = default;
    // Loads bytes as LoadFromStream(bytes, raw) does.
    TServiceServerStreamStorage(QByteArrayView bytes, bool raw);
    TServiceServerStreamStorage(const QByteArray& bytes, bool raw);

    // Checks the whole size, then reads N, the header and the items. raw: each item unpacks
    // only its service name (part 0) and keeps its complete bytes, size fields included, as
    // its raw block. Otherwise all parts are unpacked (without the per-part limit, which the
    // whole-size check covers). Bounds are checked as in LoadFromBuffer.
    void LoadFromStream(QByteArrayView bytes, bool raw);
    // The same; the raw block of a large last item shares the bytes' storage.
    void LoadFromStream(const QByteArray& bytes, bool raw);
    // target becomes N, the header and each item's raw block unchanged.
    void SaveRawToStream(QByteArray& target) const;
};

} // namespace qn
