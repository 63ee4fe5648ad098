#pragma once

#include "platform/system/postedmessage.h"

#include <QObject>

#include <functional>

namespace qn {

// Stands in for the hidden utility window of class "ZUzUtilWindow": a receiver on the
// thread that created it, to which pipe threads post messages. Each posted message goes to
// the handler; without one it is dropped.
class TUtilWindow : public QObject {
public:
    using THandler = std::function<void(const TPostedMessage& message)>;
    static constexpr const char* kClassName = "ZUzUtilWindow";

    explicit TUtilWindow(THandler handler, QObject* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    THandler m_handler;
};

} // namespace qn
