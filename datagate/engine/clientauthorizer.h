#pragma once

#include <QString>

struct sqlite3;

namespace qn {

// The checks a client's statement runs under. While it is prepared, it may not attach or
// detach a database file (nor VACUUM, which attaches its target), write to the engine's
// own tables (its catalog, SQLite's schema, the full-text tables outside their triggers),
// create or drop triggers, or use a pragma other than the reading ones. While it runs, the
// statements SQLite and the full-text index prepare for it may do anything but attach a
// file. The engine's own statements run unchecked.
class TClientAuthorizer {
public:
    enum class TPhase { Off, Preparing, Running };

    void Install(sqlite3* db);
    void SetPhase(TPhase phase);
    // Why the last statement was refused (German), empty when nothing was refused.
    QString Refusal() const { return m_refusal; }
    // Whether the last statement prepared calls a function whose value may differ from one
    // statement to the next (random values, the clock, counters of changes).
    bool UsesChangingFunction() const { return m_changingFunction; }

    // The refusal of one action of SQLite's authorizer, empty when it is allowed.
    static QString Check(TPhase phase, int action, const char* arg1, const char* arg2, const char* trigger);

private:
    static int Callback(void* self, int action, const char* arg1, const char* arg2, const char* database,
                        const char* trigger);

    TPhase m_phase = TPhase::Off;
    QString m_refusal;
    bool m_changingFunction = false;
};

} // namespace qn
