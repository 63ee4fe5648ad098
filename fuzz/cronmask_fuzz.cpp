// Cron masks come from settings files: any text must parse without harm, and a time
// matches exactly when each of its six values is allowed.
#include "foundation/timers/accron.h"

#include <QLoggingCategory>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// An unparsable mask is logged as a warning: once per input, gigabytes in a campaign.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qn.cron.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qn::TacCron cron;
    const bool valid = cron.SetMask(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QDateTime times[] = {
        QDateTime(QDate(2026, 1, 4), QTime(0, 0, 0), QTimeZone::utc()),
        QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59), QTimeZone::utc()),
        QDateTime(QDate(2026, 7, 15), QTime(12, 30, 45), QTimeZone::utc()),
    };
    for (const QDateTime& t : times) {
        const int values[] = {t.time().second(), t.time().minute(), t.time().hour(),
                              t.date().day(),    t.date().month(),  t.date().dayOfWeek() % 7};
        bool all = valid;
        for (int f = 0; f < qn::TacCron::FieldCount; ++f)
            all = all && (cron.Allowed(qn::TacCron::Field(f)) >> values[f] & 1);
        if (cron.Matches(t) != all)
            std::abort();
    }
    return 0;
}
