#pragma once

#include <QObject>

#include <memory>

namespace qn {

// Turns the system's request to end the program (SIGTERM, SIGINT) into a signal on the
// thread that made this object, so that the program shuts down the normal way.
class TTerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignal(QObject* parent = nullptr);
    ~TTerminationSignal() override;

    // False when the handlers could not be set up.
    bool IsInstalled() const;

Q_SIGNALS:
    void Received();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qn
