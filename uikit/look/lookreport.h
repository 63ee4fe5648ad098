#pragma once

#include <QString>

namespace qn {

class TPropCache;

// What the look met in this program run, so that a rule that reaches nothing is named once.

// Logs "look: <text>" once per program run.
void LogLookOnce(const QString& text);

// A class rule can only be judged over the whole run: another form may still carry its class.
// The class rules of every applied look are noted with the classes they reached; when the
// program ends, each class rule that reached no component is logged once. Classes the built-in
// look names are left out: it names the classes of every program, and grids no form carries.
void NoteClassRules(const TPropCache& cache);
void NoteClassRuleMet(const QString& key);
// Logs the class rules that reached nothing so far; runs by itself when the program ends.
void LogUnmetClassRules();

} // namespace qn
