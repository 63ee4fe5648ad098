#include "datagate/engine/damageddatabase.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <mutex>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

constexpr int kBusyTimeoutMs = 5000;
const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

bool IsDamageCode(int rc)
{
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

[[noreturn]] void Raise(sqlite3* db, int rc)
{
    throw EADSDatabaseError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), rc);
}

// A name beside the file that no earlier set-aside took.
QString FreeName(const QString& file, const QDateTime& now)
{
    const QString base = file + u".damaged-"_s + now.toString(u"yyyyMMdd-HHmmss"_s);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

} // namespace

bool TDamagedDatabase::IsDamaged(const QString& folder)
{
    const QString file = TAdsConnection::DatabaseFile(folder);
    if (!QFileInfo::exists(file))
        return false;
    // A connection of its own: the engine's set-up would write into the damaged file.
    sqlite3* db = nullptr;
    const auto close = qScopeGuard([&] { sqlite3_close_v2(db); });
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (IsDamageCode(rc))
            return true;
        Raise(db, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* check = nullptr;
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(check); });
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check);
    if (rc != SQLITE_ROW && !IsDamageCode(rc))
        Raise(db, rc);
    const bool damaged =
        rc != SQLITE_ROW || QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != u"ok"_s;
    // Nothing of the log is copied into a file that is kept as it was.
    if (damaged)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    return damaged;
}

QString TDamagedDatabase::SetAsideIfDamaged(const QString& folder, const QDateTime& now)
{
    // Two requests for the same folder set it aside once.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (!IsDamaged(folder))
        return {};
    const QString file = TAdsConnection::DatabaseFile(folder);
    const QString aside = FreeName(file, now);
    // The side files go first: a new database beside the old log would take the old pages in.
    for (const char* side : kSideFiles) {
        const QString sideFile = file + QLatin1String(side);
        if (!QFile::rename(sideFile, aside + QLatin1String(side)) && QFileInfo::exists(sideFile))
            throw EADSDatabaseError(u"Datei kann nicht beiseitegelegt werden: "_s + sideFile);
    }
    if (!QFile::rename(file, aside))
        throw EADSDatabaseError(u"Datei kann nicht beiseitegelegt werden: "_s + file);
    return aside;
}

} // namespace qn
