/*
 * Parses the paging values of a reply and range-checks each one before narrowing it to int; any
 * value out of bounds makes Refuse throw Exception. The bounds are formed in 64 bits from the page
 * size and total rows, which are read first, so later checks depend on that order.
 */
#include "dataclient/pagereply.h"

#include "foundation/base/exception.h"

namespace qn {

namespace {

qint64 Number(const TStringList& values, const QString& name, qint64 fallback)
{
    bool ok = false;
    const qint64 number = values.Values(name).toLongLong(&ok);
    // Missing and non-numeric values both give fallback, because toLongLong then reports failure.
    return ok ? number : fallback;
}

[[noreturn]] void Refuse(const QString& name, qint64 value)
{
    throw Exception(QStringLiteral("Ungültige Seitenangabe in der Antwort: %1=%2").arg(name).arg(value));
}

int Checked(const QString& name, qint64 value, qint64 low, qint64 high)
{
    if (value < low || value > high)
        Refuse(name, value);
    // Every bound passed in fits in int, so the cast keeps the checked value.
    return static_cast<int>(value);
}

} // namespace

TPageReply TPageReply::Read(const TStringList& values)
{
    TPageReply reply;
    qint64 size = Number(values, QStringLiteral("PageModeSize"), 10);
    // Zero or negative sizes fall back to 10 before the check, so the later divisions by size
    // never see 0.
    if (size < 1)
        size = 10;
    reply.pageSize = Checked(QStringLiteral("PageModeSize"), size, 1, kMaxPageSize);
    reply.totalRows = Checked(QStringLiteral("TotalRowsAffected"),
                              std::max<qint64>(Number(values, QStringLiteral("TotalRowsAffected"), 0), 0), 0, kMaxTotalRows);
    const qint64 total = reply.totalRows;
    // A page may lie past the rows (they can have gone meanwhile), but its first row index
    // must be one a client can hold.
    reply.page = Checked(QStringLiteral("PageNumber"), Number(values, QStringLiteral("PageNumber"), 0), 0,
                         kMaxTotalRows / size + 1);
    reply.pageCount = Checked(QStringLiteral("PageCount"), Number(values, QStringLiteral("PageCount"), 0), 0, kMaxTotalRows);
    reply.position = Checked(QStringLiteral("PageModePosition"), Number(values, QStringLiteral("PageModePosition"), 0), -1,
                             kMaxTotalRows + 1);
    reply.gotoError = static_cast<qint32>(Checked(QStringLiteral("PageGotoError"),
                                                  Number(values, QStringLiteral("PageGotoError"), 0), INT32_MIN, INT32_MAX));
    const qint64 gotoPage = Number(values, QStringLiteral("PageGotoPageNum"), 0);
    if (gotoPage != 0) {
        // The goto row is one of the rows this reply counts.
        reply.gotoPage = Checked(QStringLiteral("PageGotoPageNum"), gotoPage, 1, (total + size - 1) / size);
        reply.gotoOffset = Checked(QStringLiteral("PageGotoOffset"), Number(values, QStringLiteral("PageGotoOffset"), 0), 0,
                                   std::min(size, total - (gotoPage - 1) * size) - 1);
    }
    return reply;
}

qint64 TPageReply::GotoIndex() const
{
    // Page 3 at size 10 with offset 4 gives index 24; the product is formed in 64 bits.
    return gotoPage == 0 ? -1 : qint64(gotoPage - 1) * pageSize + gotoOffset;
}

void TPageReply::CheckRowsReceived(qint64 rows) const
{
    if (rows > pageSize)
        Refuse(QStringLiteral("PageModeSize"), pageSize);
}

} // namespace qn
