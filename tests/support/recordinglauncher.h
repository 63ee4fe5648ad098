#pragma once

#include "platform/processes/shelllauncher.h"

#include <mutex>
#include <vector>

namespace qn::test {

// Records what would be opened instead of opening anything; safe to call from the shell
// opener's worker thread.
class RecordingLauncher final : public IShellLauncher {
public:
    struct Call {
        QString program; // empty for the desktop's opener
        QStringList arguments;
    };
    bool fail = false;

    bool OpenTarget(const QString& target, QString* errorText) override { return Record({}, {target}, errorText); }
    bool StartProgram(const QString& program, const QStringList& arguments, QString* errorText) override
    {
        return Record(program, arguments, errorText);
    }
    std::vector<Call> Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    bool Record(const QString& program, const QStringList& arguments, QString* errorText)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({program, arguments});
        if (fail && errorText)
            *errorText = QStringLiteral("no such program");
        return !fail;
    }
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

} // namespace qn::test
