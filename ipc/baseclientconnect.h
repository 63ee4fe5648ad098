#pragma once

#include "wire/internalmessage.h"
#include "wire/transportheader.h"

#include <QByteArrayView>

#include <functional>

namespace qn {

// What a program receives from the pipe host: the header; for an "IMP" message its 21
// result values with the error and status texts; for any other kind the bytes behind the
// header (values null, texts empty).
using TClientMessageCallback = std::function<void(const TTransportHeader& header, const TClientBackData* values,
                                                  const QString& errorText, const QString& statusText,
                                                  QByteArrayView stream)>;

// A connection of a program to the pipe host: the caller's identity and the owner's
// message callback (may be unset).
class TBaseClientConnect {
public:
    TBaseClientConnect(TClientMessageCallback callback, TIdentity identity)
        : m_callback(std::move(callback))
        , m_identity(std::move(identity))
    {
    }
    virtual ~TBaseClientConnect() = default;

    const TIdentity& Identity() const { return m_identity; }

protected:
    TClientMessageCallback m_callback;
    TIdentity m_identity;
};

} // namespace qn
