#pragma once

#include "transport/servicestreamstorage.h"

#include <QByteArray>

#include <memory>

namespace qn::test {

// An answer item as a service leaves it (five size fields and parts), unpacked by loading it
// as the one item of a container.
inline std::unique_ptr<TServiceStream> ReadAnswerItem(const QByteArray& item)
{
    QByteArray container(8, '\0'); // item count 1, header length 0
    container[0] = 1;
    container += item;
    TServiceStreamStorage storage;
    storage.LoadFromBuffer(container);
    auto answer = std::make_unique<TServiceStream>();
    if (storage.GetCount() == 1)
        *answer = storage.GetItem(0);
    return answer;
}

} // namespace qn::test
