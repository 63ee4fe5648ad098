/*
 * Parses a cron mask into six 64-bit sets, one per field, where bit v allows value v. SetMask
 * splits the mask at single blanks and fills each set through ParseField and ParseItem. Matches
 * tests each field of a local date-time against its set. m_valid, set only after a full parse,
 * gates every match.
 */
#include "foundation/timers/accron.h"

#include <QLoggingCategory>

#include <optional>

namespace qn {

Q_LOGGING_CATEGORY(lcCron, "qn.cron")

namespace {

// Sets all 64 bits; every value Matches tests lies in 0..59, so the bits above that never matter.
constexpr std::uint64_t kAllValues = ~std::uint64_t(0);
constexpr int kLastValue = 59;

// A plain decimal number; nothing for an empty text, other characters or overflow.
std::optional<int> Number(QStringView text)
{
    // Nine digits at most stay below 999,999,999, so value * 10 cannot overflow an int.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// One start[-end][+step] item; false when its start is not a number.
bool ParseItem(QStringView item, std::uint64_t& set)
{
    const qsizetype minus = item.indexOf(u'-');
    const qsizetype plus = item.indexOf(u'+');
    // Whichever of "-" and "+" comes first ends the start number.
    const qsizetype startEnd = minus >= 0 && (plus < 0 || minus < plus) ? minus : plus;

    const auto start = Number(startEnd >= 0 ? item.left(startEnd) : item);
    if (!start)
        return false;

    int step = 0;
    if (plus >= 0)
        step = Number(item.mid(plus + 1)).value_or(0);

    std::optional<int> end;
    if (minus >= 0) {
        const qsizetype endStop = plus > minus ? plus : item.size();
        // An unparsable end is treated as missing.
        end = Number(item.mid(minus + 1, endStop - minus - 1));
    }
    // "10+15" runs to 59 and sets 10, 25, 40, 55; "5" gets last 0, so only 5 is set; "5-10" sets 5
    // to 10.
    const int last = end.value_or(step != 0 ? kLastValue : 0);
    if (step == 0)
        step = 1;

    // The start alone is set even when it lies beyond the end.
    if (*start <= kLastValue)
        set |= std::uint64_t(1) << *start;
    // "20-10" sets only 20, since the first step already passes the end.
    for (int v = *start + step; v <= kLastValue && v <= last; v += step)
        set |= std::uint64_t(1) << v;
    return true;
}

bool ParseField(QStringView field, std::uint64_t& set)
{
    // "1,*" or "*+5" also allow every value.
    if (field.contains(u'*')) {
        set = kAllValues;
        return true;
    }
    set = 0;
    // An empty item, as in "1,,2", fails, because Number rejects empty text.
    for (QStringView item : field.tokenize(u',')) {
        if (!ParseItem(item, set))
            return false;
    }
    return true;
}

} // namespace

TacCron::TacCron()
{
    m_sets.fill(0);
}

bool TacCron::SetMask(const QString& mask)
{
    // Everything is allowed first, so fields left out of the mask allow every value. A failed
    // parse leaves m_valid false, so the partly filled sets never match.
    m_sets.fill(kAllValues);
    m_valid = false;

    QStringView rest = QStringView(mask).trimmed();
    if (rest.isEmpty()) {
        qCWarning(lcCron) << "empty cron mask: the job never fires";
        return false;
    }
    for (int field = 0; field < FieldCount && !rest.isEmpty(); ++field) {
        // Fields are split at single blanks; any text after the sixth field is ignored by the loop
        // limit.
        const qsizetype blank = rest.indexOf(u' ');
        const QStringView text = blank >= 0 ? rest.left(blank) : rest;
        rest = blank >= 0 ? rest.mid(blank + 1) : QStringView();
        if (!ParseField(text, m_sets[field])) {
            qCWarning(lcCron) << "unparsable cron mask" << mask << ": the job never fires";
            return false;
        }
    }
    m_valid = true;
    return true;
}

bool TacCron::Matches(const QDateTime& localTime) const
{
    if (!m_valid || !localTime.isValid())
        return false;
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // dayOfWeek gives 1..7 with Sunday 7, and % 7 maps Sunday to 0. Day and month stay below 64,
    // so every shift is defined.
    const int values[FieldCount] = {time.second(), time.minute(), time.hour(),
                                    date.day(),    date.month(),  date.dayOfWeek() % 7};
    for (int field = 0; field < FieldCount; ++field) {
        if ((m_sets[field] & (std::uint64_t(1) << values[field])) == 0)
            return false;
    }
    return true;
}

} // namespace qn
