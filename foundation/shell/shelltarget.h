#pragma once

#include <QString>

namespace qn {

// True for web and mail targets: a known URL prefix ("http:", "mailto:", "www.", ...) or a
// bare mail address (a text holding "@" but no ":", "/" or "\\", so never a path).
bool IsURLTarget(const QString& target);

// What may be handed to the desktop's opener. Only http, https and mailto targets and
// existing documents pass; other schemes, missing files, executables and program files
// (scripts, installers, desktop entries, ...) are refused.
struct TShellTarget {
    bool allowed = false;
    QString argument; // the URL, or the document's absolute path
    QString refusal;  // why not, when refused
};
TShellTarget CheckShellTarget(const QString& target);

} // namespace qn
