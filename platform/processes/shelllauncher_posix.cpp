/*
 * Implements the shell launcher on top of xdg-open. OpenTarget looks the opener up on PATH and
 * starts it through ProcessLauncher with the target as its one argument. One shared launcher
 * object is handed out to every caller.
 */
#include "platform/processes/shelllauncher.h"

#include "platform/processes/processlauncher.h"

#include <QStandardPaths>

namespace qn {

namespace {

class TXdgShellLauncher final : public IShellLauncher {
public:
    bool OpenTarget(const QString& target, QString* errorText) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            if (errorText)
                *errorText = QStringLiteral("xdg-open not found");
            return false;
        }
        // The target is never split here, so a URL or path with spaces stays one argument.
        return StartProgram(opener, {target}, errorText);
    }

    bool StartProgram(const QString& program, const QStringList& arguments, QString* errorText) override
    {
        return ProcessLauncher::start(program, arguments, {}, errorText) != 0;
    }
};

} // namespace

std::shared_ptr<IShellLauncher> SystemShellLauncher()
{
    static const auto launcher = std::make_shared<TXdgShellLauncher>();
    return launcher;
}

} // namespace qn
