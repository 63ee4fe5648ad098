#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qn {

class TLocalServer;

// One running program as the registry knows it: the stand-in for a marker window.
struct TProgramEntry {
    qint64 pid = 0;
    QString windowClass;
    QString exePath;
    QString controlPipe; // pipe name of the program's control socket
    QString entryFile;
    QByteArray startTime; // the kernel's start time of the process, against a reused pid
};

// The registry of running programs in the runtime folder: one entry file per marker.
// Searches skip entries of dead processes and remove them.
namespace ProgramRegistry {

// Live entries, oldest first.
QList<TProgramEntry> entries();
// The first live entry of a window class ("FindWindow").
std::optional<TProgramEntry> findFirst(const QString& windowClass);
// "WM_CLOSE" to that program: true when its control socket took the request.
bool requestClose(const TProgramEntry& entry, int timeoutMs);
// "Send WM_CLOSE to the first window of class X": false when there is none or it did not
// take the request.
bool closeFirst(const QString& windowClass, int timeoutMs);
// Asks that program to bring its window to the front: true when its control socket took
// the request.
bool requestActivate(const TProgramEntry& entry, int timeoutMs);
// The same for the first program of a window class; false when there is none or it did not
// take the request.
bool activateFirst(const QString& windowClass, int timeoutMs);
bool isRegisteredPid(qint64 pid);
// Whether the process of the entry still runs (the same process, not a later one given its
// pid), whether or not its entry still stands.
bool isAlive(const TProgramEntry& entry);
// Stands in for waiting until a started program is idle for input: true once that process
// has published its marker, false after timeoutMs.
bool waitForProgram(qint64 pid, int timeoutMs);

} // namespace ProgramRegistry

// A program's marker: while published, its entry stands in the registry and its control
// socket takes close and activate requests, which arrive as closeRequested() and
// activateRequested() on the marker's thread.
class TProgramMarker : public QObject {
    Q_OBJECT
public:
    explicit TProgramMarker(QString windowClass, QObject* parent = nullptr);
    ~TProgramMarker() override;

    bool publish(QString* errorText = nullptr);
    void withdraw();
    QString windowClass() const { return m_windowClass; }

Q_SIGNALS:
    void closeRequested();
    void activateRequested();

private:
    QString m_windowClass;
    QString m_entryFile;
    std::unique_ptr<TLocalServer> m_control;
};

} // namespace qn
