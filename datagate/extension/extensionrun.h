#pragma once

#include <QString>

#include <functional>

namespace qn {

class IClock;
class TRunStop;

// A client's request to start an extension program ("START").
struct TExtensionStart {
    QString uid; // the client's key for the state lines
    QString appName;
    QString parameter;
    QString caption; // kept, not used
    QString mutex;   // when another holder has it, nothing is started
};

// Times of a run; tests shorten them.
struct TExtensionTimings {
    int pollMs = 1000;           // one poll per interval
    int answerTimeoutMs = 5000;  // for each probe and poll
    int probeTries = 10;
    int probePauseMs = 100;      // between probes
    int startPauseMs = 100;      // between start and first probe
};

// What a run needs around it.
struct TExtensionRunContext {
    QString programFolder;
    TExtensionTimings timings;
    const IClock* clock = nullptr;                                        // time of datagate's own lines
    TRunStop* stop = nullptr;                                             // the data connector's end
    std::function<void(const QString& uid, const QString& line)> post;   // a state line for the client
    std::function<void(const QString& text)> log;
};

// datagate's own texts; the program's name is shown without control characters.
namespace ExtensionTexts {
QString DisplayName(const QString& appName);
QString AlreadyRunning(const QString& appName);
QString NoAnswer(const QString& appName);
QString NotResponding(const QString& appName);
} // namespace ExtensionTexts

// One run: starts the program with a fresh pipe name and its arguments, waits until it
// answers on that pipe (else ends it), then polls it for state lines until one says done, it
// stops answering, or the stop comes.
void RunExtension(const TExtensionStart& request, const TExtensionRunContext& context);

} // namespace qn
