#pragma once

#include "foundation/shell/shellthreadjob.h"
#include "foundation/workers/workerthreadpool.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qn {

// Results of ShellOpen. Callers treat 1 and 2 as failure.
enum TShellOpenStatus : quint8 {
    kShellQueued = 0,  // queued, or the program choice was cancelled
    kShellRefused = 1, // the target may not be opened (see CheckShellTarget)
};

struct TOpenProgram {
    QString program; // empty: the desktop's opener decides
    bool cancelled = false;
};

// Opens files and web addresses off the caller's thread, on one worker, in the order asked.
// The program for a file comes from the per-extension file "OpenFileEx.txt" in the
// "PLUGINS" folder of the configuration folder, or from the user's pick when the GUI says
// the pick was asked for.
class TShellOpener {
public:
    // GUI hooks: whether the user asks to pick the program (the right Ctrl key), and the
    // pick itself (preset program, start folder) -> chosen program, nothing when cancelled.
    using AskHook = std::function<bool()>;
    using ChooseHook = std::function<std::optional<QString>(const QString& preset, const QString& startFolder)>;

    explicit TShellOpener(std::shared_ptr<IShellLauncher> launcher = SystemShellLauncher());

    // The process-wide opener that ShellOpen uses.
    static TShellOpener& Process();

    void SetProgramChoice(AskHook ask, ChooseHook choose);
    // Runs on the worker thread.
    void SetFailureHandler(ShellFailureHandler handler);

    quint8 ShellOpen(const QString& operation, const QString& target, bool ask);
    // Resolves the program and queues the job unless the choice was cancelled; false when
    // nothing was queued.
    bool QueueShellJob(const QString& operation, const QString& target, bool ask);
    TOpenProgram ResolveOpenProgram(const QString& target, bool ask);

    // Waits until the queued jobs have run; false on time-out.
    bool WaitIdle(int timeoutMs) { return m_pool.WaitIdle(timeoutMs); }

private:
    std::shared_ptr<IShellLauncher> m_launcher;
    AskHook m_ask;
    ChooseHook m_choose;
    ShellFailureHandler m_onFailure;
    TWorkerThreadPool m_pool {1};
};

// The program-choice file; its folder is created when missing.
QString OpenFileExPath();

quint8 ShellOpen(const QString& operation, const QString& target, bool ask);
TOpenProgram ResolveOpenProgram(const QString& target, bool ask);

} // namespace qn
