/*
 * Rebuilds the caller-name table from the "Adressen" rows of each mandant folder and looks callers
 * up by the digits of their number. Execute turns the "Mandants" parameter into folders and hands
 * them to RebuildIndex, which retries RebuildOnce. RebuildOnce notes the highest existing row id,
 * lets AddMandant append new rows above it, and then drops either the old rows or the new ones.
 * AddMandant reads addresses page by page through ReadPage and appends them in batches. Each row
 * carries the mandant's SYS.UID hash, a display name and the index words.
 */
#include "linehub/calls/callerdb.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/datetime.h"
#include "foundation/text/textutils.h"
#include "foundation/text/win1252.h"
#include "linehub/calls/localsetup.h"
#include "wire/hashtext.h"
#include "wire/installedmandants.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <chrono>
#include <limits>
#include <thread>

namespace qn {

Q_LOGGING_CATEGORY(lcCallerDB, "qn.linehub.callerdb")

namespace {

// Blanks and control characters at both ends go, as the stored names always had it.
QString TrimControls(const QString& text)
{
    // Any character with code 32 or below counts as blank. " \tMeier\r\n" gives "Meier", and text
    // that is blank throughout gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Only ASCII 0 to 9 pass. An empty word returns true, but IndexWords never passes one.
bool AllDigits(const QString& word)
{
    for (const QChar c : word) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// The default pause checks Stopping every 50 ms, up to 40 steps for kRetryDelayMs of 2000.
// SetRetryDelay replaces it.
TCallerDB::TCallerDB(QObject* owner, std::shared_ptr<ICallerNameStore> store)
    : TQueuedExJob(owner)
    , m_store(std::move(store))
    , m_retryDelay([this] {
        // In short steps, so that a queue being freed does not wait for the whole pause.
        for (int waited = 0; waited < kRetryDelayMs && !Stopping(); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    })
{
}

QString TCallerDB::SearchDigits(const QString& number)
{
    return FilterChars(number, ccDigits, {}, QChar());
}

// The argument goes through SearchDigits again before it is put between the quotes of CONTAINS on
// IX.
QString TCallerDB::LookupSql(const QString& digits)
{
    return QStringLiteral("Select Mandant,Name,AdressID from ") + TableName() + QStringLiteral("\r\nwhere CONTAINS(IX,'")
        + SearchDigits(digits) + QStringLiteral("')");
}

// Keyset paging: AddMandant passes the last ID of the previous page, so each query continues in ID
// order where the last one stopped.
QString TCallerDB::AddressSql(qint32 afterId, int count)
{
    return QStringLiteral("Select  ID,NName,VName,Abt,IX,adr_42_,Ort,strasse from Adressen where ID > %1 order by ID "
                          "limit %2")
        .arg(afterId)
        .arg(count);
}

// A number without any digit returns no hit and never reaches the store.
std::optional<TCallerHit> TCallerDB::Lookup(ICallerNameStore& store, const QString& number)
{
    const QString digits = SearchDigits(number);
    if (digits.isEmpty())
        return std::nullopt;
    return store.Lookup(digits);
}

// The name has three lines: department, first name and surname; street; adr_42_ and town. Trimming
// comes before the 0xAC replacement, so a leading 0xAC stays as a blank. The blank collapse is a
// single pass, so three blanks still leave two.
QString TCallerDB::DisplayName(const TAddressRow& row)
{
    QString name = TrimControls(row.abt + u' ' + row.vName + u' ' + row.nName + u"\r\n" + row.strasse + u"\r\n"
                                + row.adr42 + u' ' + row.ort);
    name.replace(QChar(0xAC), QLatin1Char(' '));
    name.replace(QStringLiteral("  "), QStringLiteral(" "));
    return name;
}

// The text is split on single blanks. "030 4711 12345 0301x" gives "4711 12345": "030" is too
// short and "0301x" is not all digits. Empty input gives an empty string.
QString TCallerDB::IndexWords(const QString& ix)
{
    QStringList kept;
    for (const QString& word : ix.split(QLatin1Char(' '))) {
        if (word.size() > 3 && !word.contains(QLatin1Char('@')) && AllDigits(word))
            kept.append(word);
    }
    return kept.join(QLatin1Char(' '));
}

// A result of 0 makes AddMandant skip the folder without counting it as unread.
qint32 TCallerDB::MandantHash(const QString& mandantFolder)
{
    // The office program names its mandants by Windows paths.
    const QString folder = NativeFolder(mandantFolder);
    if (folder.isEmpty())
        return 0;
    QFile file(QDir(folder).filePath(QStringLiteral("SYS.UID")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return HashText(TrimControls(Win1252::decode(file.readAll())));
}

// Returns an empty string on success, otherwise the error text. New rows get ids above lastOld, so
// the old set is exactly the rows up to lastOld.
QString TCallerDB::RebuildOnce(const QStringList& mandantFolders)
{
    qint64 lastOld = 0;
    try {
        lastOld = m_store->LastRowId();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // After RecreateTable, lastOld becomes 0 because no old rows remain to delete.
    if (lastOld > kRowIdLimit) {
        qCInfo(lcCallerDB) << "caller-name ids start afresh after" << lastOld;
        const QString error = m_store->RecreateTable();
        if (!error.isEmpty())
            return error;
        lastOld = 0;
    }
    QString error;
    int unread = 0;
    for (const QString& folder : mandantFolders) {
        QString readError;
        try {
            error = AddMandant(folder, readError);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // A store error or a stop ends the loop and is prefixed with its folder. A read error only
        // marks the folder as unread, and the loop goes on.
        if (!error.isEmpty()) {
            error = folder + QStringLiteral(": ") + error;
            break;
        }
        if (!readError.isEmpty()) {
            ++unread;
            qCWarning(lcCallerDB).noquote() << "mandant" << folder << "skipped:" << readError;
        }
    }
    // This holds only when every folder failed to read, for example 3 folders with 3 unread.
    // RebuildIndex then stops retrying. An empty folder list leaves it false.
    m_noMandantRead = error.isEmpty() && unread > 0 && unread == mandantFolders.size();
    if (m_noMandantRead)
        error = QStringLiteral("no mandant could be read");
    // The old rows go in one step once the new ones are complete, else the new ones go. A
    // rebuild that the end of the program reached before this step counts as stopped.
    if (error.isEmpty() && Stopping())
        error = QStringLiteral("stopped");
    if (error.isEmpty())
        error = m_store->DeleteRowsUpTo(lastOld);
    if (!error.isEmpty())
        m_store->DeleteRowsAbove(lastOld);
    return error;
}

// Store errors and stops are returned. Read failures go to readError, and the function still
// returns an empty string.
QString TCallerDB::AddMandant(const QString& folder, QString& readError)
{
    const qint32 mandant = MandantHash(folder);
    if (mandant == 0)
        return {};
    std::vector<TCallerNameRow> batch;
    QString error;
    // The error sticks once set. Each call checks Stopping before appending and clears the batch
    // even after a failure.
    const auto send = [&] {
        if (error.isEmpty() && Stopping())
            error = QStringLiteral("stopped");
        if (error.isEmpty() && !batch.empty())
            error = m_store->AppendRows(batch);
        batch.clear();
        return error.isEmpty();
    };
    // Starting below every possible ID makes the first page begin at the lowest one. pageRows may
    // be shrunk by ReadPage and stays shrunk for the rest of this mandant.
    qint32 afterId = std::numeric_limits<qint32>::min();
    int pageRows = kPageRows;
    qint64 read = 0;
    for (;;) {
        if (Stopping())
            return QStringLiteral("stopped");
        std::vector<TAddressRow> page;
        try {
            page = ReadPage(folder, afterId, pageRows);
        } catch (const std::exception& e) {
            // The rows read before stay: they are the mandant's own.
            readError = QString::fromUtf8(e.what());
            if (read > 0)
                readError = QStringLiteral("after %1 addresses: ").arg(read) + readError;
            break;
        }
        read += static_cast<qint64>(page.size());
        for (const TAddressRow& address : page) {
            batch.push_back({address.id, mandant, DisplayName(address), IndexWords(address.ix)});
            // With kBatchRows of 500, 1234 rows go out as 500, 500, and then 234 by the final
            // send.
            if (batch.size() == kBatchRows && !send())
                return error;
        }
        if (static_cast<int>(page.size()) < pageRows)
            break;
        afterId = page.back().id;
    }
    send();
    return error;
}

// pageRows is passed by reference. With 40 it halves through 20, 10, 5, 2 and 1. At 1, or while
// stopping, the exception reaches AddMandant's catch.
std::vector<TAddressRow> TCallerDB::ReadPage(const QString& folder, qint32 afterId, int& pageRows)
{
    for (;;) {
        try {
            return m_store->ReadAddresses(folder, afterId, pageRows);
        } catch (const EPageTooLarge&) {
            // Long addresses can make a page too large for one reply. Any other failure
            // would fail again with fewer rows.
            if (pageRows == 1 || Stopping())
                throw;
            pageRows /= 2;
        }
    }
}

void TCallerDB::RebuildIndex(const QStringList& mandantFolders)
{
    // Counts from 1. It stops on success, after kAttempts, on a stop, or when no mandant could be
    // read.
    for (m_attempts = 1;; ++m_attempts) {
        const QString error = RebuildOnce(mandantFolders);
        if (error.isEmpty())
            return;
        if (m_attempts == kAttempts || Stopping() || m_noMandantRead) {
            qCWarning(lcCallerDB) << "caller names not rebuilt, the previous ones stay:" << error;
            return;
        }
        qCInfo(lcCallerDB) << "caller-name rebuild tried again:" << error;
        // A damaged table would fail every attempt: it is made anew, as every rebuild fills it.
        if (const QString renewError = m_store->RenewIfDamaged(); !renewError.isEmpty())
            qCInfo(lcCallerDB) << "caller-name table not checked for damage:" << renewError;
        m_retryDelay();
    }
}

void TCallerDB::Execute()
{
    CopyParamsToResult();
    QStringList folders;
    // Lines may end in CRLF, CR or LF. Each line is trimmed and blank lines are dropped, so
    // "C:\A\r\n\r\n D:\B " gives two folders.
    for (const QString& line : GetParam(QStringLiteral("Mandants")).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!line.trimmed().isEmpty())
            folders.append(line.trimmed());
    }
    RebuildIndex(folders);
    TQueuedExJob::Execute();
}

// Reloads the setup first. With blank RespectedMandants nothing is queued or saved. LastUpdate is
// written only after the rebuild is queued.
bool RefreshCallerIndex(TLocalSetup& setup, const std::function<void(const QString& mandants)>& queueRebuild,
                        const QDateTime& now)
{
    setup.Load();
    if (setup.RespectedMandants.trimmed().isEmpty())
        return false;
    queueRebuild(setup.RespectedMandants);
    setup.LastUpdate = LineBreaksToMarker(DateTimeToStr(DateTimeFromQDateTime(now)) + QStringLiteral("\r\n")
                                              + setup.RespectedMandants,
                                          QStringLiteral("<br>"));
    setup.Save();
    return true;
}

} // namespace qn
