#pragma once

#include "linehub/calls/callernamestore.h"
#include "linehub/jobs/queuedexjob.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qn {

class TLocalSetup;

// The caller-name table: named callers by their phone numbers, rebuilt on the job queue
// from the "Adressen" table of every mandant in the parameter "Mandants" (one folder a line).
class TCallerDB : public TQueuedExJob {
public:
    static QString TableName() { return QStringLiteral("CallerNames"); }
    static constexpr int kAttempts = 10;
    static constexpr int kRetryDelayMs = 2000;
    static constexpr int kBatchRows = 500;
    // Addresses are read in pages, so that no reply comes near the container limit; a page
    // too large for one reply is tried again in halves.
    static constexpr int kPageRows = 2000;
    // New rows take ids after the old ones; past this id the table starts afresh (it is then
    // empty until the rebuild ends), long before ids leave the 32-bit range.
    static constexpr qint64 kRowIdLimit = 1000000000;
    static constexpr int kLookupTimeoutMs = 5000;

    TCallerDB(QObject* owner, std::shared_ptr<ICallerNameStore> store);

    // The table's folder at linehub's datagate (which reaches no folder outside its root).
    static QString TableFolder() { return QStringLiteral("ALL:\\TAPI\\LocalRoot\\"); }

    // Of the caller number only its digits are searched: the index holds nothing else.
    static QString SearchDigits(const QString& number);
    // The query the store runs for a lookup of the digits.
    static QString LookupSql(const QString& digits);
    // The query the store runs for a page of a mandant's address table.
    static QString AddressSql(qint32 afterId, int count);
    // Nothing is searched for a number without digits.
    static std::optional<TCallerHit> Lookup(ICallerNameStore& store, const QString& number);

    // "Name": department, first name and surname, street, number and town.
    static QString DisplayName(const TAddressRow& row);
    // "IX": the words of more than 3 characters that are all digits.
    static QString IndexWords(const QString& ix);
    // The ELF hash of the trimmed "SYS.UID" of the folder; 0 when it cannot be read (a drive
    // path that cannot be mapped is logged once).
    static qint32 MandantHash(const QString& mandantFolder);

    // Up to kAttempts, waiting between them while an attempt leaves an error text. The new
    // rows are added beside the old ones, which go only once every mandant was read; a
    // failed rebuild leaves the old rows alone. A mandant that cannot be read is skipped with
    // a log line; when none of them could be read, the old rows stay and no attempt follows.
    // After a failed attempt a damaged caller-name table is made anew (its file kept aside).
    void RebuildIndex(const QStringList& mandantFolders);
    void Execute() override;

    void SetRetryDelay(std::function<void()> wait) { m_retryDelay = std::move(wait); }
    int AttemptsMade() const { return m_attempts; }

private:
    QString RebuildOnce(const QStringList& mandantFolders);
    // Adds the mandant's rows; the error text of the caller-name table. A read of its
    // addresses that fails ends the mandant: its reason goes to readError.
    QString AddMandant(const QString& folder, QString& readError);
    std::vector<TAddressRow> ReadPage(const QString& folder, qint32 afterId, int& pageRows);

    std::shared_ptr<ICallerNameStore> m_store;
    std::function<void()> m_retryDelay;
    int m_attempts = 0;
    bool m_noMandantRead = false; // the last attempt could read none of its mandants
};

// Queues a rebuild for the chosen mandants and notes when it was asked for ("LastUpdate":
// the time, a line break and the mandants, line breaks as "<br>"). Nothing without mandants.
// False when nothing was queued.
bool RefreshCallerIndex(TLocalSetup& setup, const std::function<void(const QString& mandants)>& queueRebuild,
                        const QDateTime& now);

} // namespace qn
