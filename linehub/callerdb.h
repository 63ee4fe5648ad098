#pragma once

#include "linehub/callernamestore.h"
#include "linehub/queuedexjob.h"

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
    static constexpr int kLookupTimeoutMs = 5000;

    TCallerDB(QObject* owner, std::shared_ptr<ICallerNameStore> store);

    // The table's folder at linehub's datagate (which reaches no folder outside its root).
    static QString TableFolder() { return QStringLiteral("ALL:\\TAPI\\LocalRoot\\"); }

    // Of the caller number only its digits are searched: the index holds nothing else.
    static QString SearchDigits(const QString& number);
    // The query the store runs for a lookup of the digits.
    static QString LookupSql(const QString& digits);
    // The query the store runs on a mandant's address table.
    static QString AddressSql();
    // Nothing is searched for a number without digits.
    static std::optional<TCallerHit> Lookup(ICallerNameStore& store, const QString& number);

    // "Name": department, first name and surname, street, number and town.
    static QString DisplayName(const TAddressRow& row);
    // "IX": the words of more than 3 characters that are all digits.
    static QString IndexWords(const QString& ix);
    // The ELF hash of the trimmed "SYS.UID" of the folder; 0 when it cannot be read.
    static qint32 MandantHash(const QString& mandantFolder);

    // Up to kAttempts, waiting between them while an attempt leaves an error text.
    void RebuildIndex(const QStringList& mandantFolders);
    void Execute() override;

    void SetRetryDelay(std::function<void()> wait) { m_retryDelay = std::move(wait); }
    int AttemptsMade() const { return m_attempts; }

private:
    QString RebuildOnce(const QStringList& mandantFolders);

    std::shared_ptr<ICallerNameStore> m_store;
    std::function<void()> m_retryDelay;
    int m_attempts = 0;
};

// Queues a rebuild for the chosen mandants and notes when it was asked for ("LastUpdate":
// the time, a line break and the mandants, line breaks as "<br>"). Nothing without mandants.
// False when nothing was queued.
bool RefreshCallerIndex(TLocalSetup& setup, const std::function<void(const QString& mandants)>& queueRebuild,
                        const QDateTime& now);

} // namespace qn
