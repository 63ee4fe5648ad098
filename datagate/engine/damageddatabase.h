#pragma once

#include <QDateTime>
#include <QString>

namespace qn {

// A folder's database that SQLite finds damaged: the file is no database to it, or its pages
// do not fit together.
class TDamagedDatabase {
public:
    // Whether the folder's database is damaged; false when there is none. Other failures (a
    // busy database, a file that cannot be opened) raise EADSDatabaseError.
    static bool IsDamaged(const QString& folder);
    // Sets a damaged database aside, so that the next connection starts a new one: the file is
    // renamed with the suffix ".damaged-<date>-<time>", its log, shared-memory and journal
    // files along with it, so that it can still be opened as it was. The new file name; empty
    // when the database is sound or missing.
    static QString SetAsideIfDamaged(const QString& folder, const QDateTime& now);
};

} // namespace qn
