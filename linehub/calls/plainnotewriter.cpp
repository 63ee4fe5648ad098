/*
 * Writes a call note's bytes directly when every header value passes strict plain checks, and
 * otherwise returns nothing so the caller can write the note another way. WritePlainNote runs all
 * checks first, then appends the headers in a fixed order, followed by a multipart/alternative
 * body with an empty text/plain part and a quoted-printable HTML part. PlainNoteHeader builds the
 * parsed header straight from the same parts, reproducing the custom lines WritePlainNote writes
 * so that ReadXHeaders sees identical text. Neither function keeps state.
 */
#include "linehub/calls/plainnotewriter.h"

#include "linehub/calls/quotedprintable.h"

#include "foundation/text/datetime.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace qn {

namespace {

// Longer values may be folded.
constexpr qsizetype kMaxPlainValue = 64;

bool IsPrintableAscii(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// Text GMime writes unchanged: printable ASCII, no blank at either end, nothing that looks
// like an encoded word, short enough never to be folded.
bool IsPlainText(const QByteArray& value)
{
    // Empty is rejected here, so an empty subject or own-line value sends the whole note down the
    // other path.
    return !value.isEmpty() && value.size() <= kMaxPlainValue && value.front() != ' ' && value.back() != ' '
        && std::all_of(value.begin(), value.end(), IsPrintableAscii) && !value.contains("=?");
}

// An address GMime neither quotes nor folds.
bool IsPlainAddress(const QByteArray& address)
{
    // An empty address is accepted because AppendHeader then leaves the From or To line out;
    // "030.123" fails on its dot.
    return address.isEmpty()
        || (IsPlainText(address) && std::none_of(address.begin(), address.end(), [](char c) {
                return QByteArrayView("()<>@,;:\\\".[]").contains(c);
            }));
}

bool IsAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsPlainMessageId(const QByteArray& id)
{
    // Only letters and digits pass, so an id such as "0f1e-2d3c" fails on its dash.
    return !id.isEmpty() && id.size() <= kMaxPlainValue && std::all_of(id.begin(), id.end(), IsAlphanumeric);
}

// One of the form NewNoteBoundary makes: always quoted.
bool IsPlainBoundary(const QByteArray& boundary)
{
    // After the leading "=-" at least one more character is required, and each must be
    // alphanumeric, '+' or '/'.
    return boundary.size() > 2 && boundary.size() <= kMaxPlainValue && boundary.startsWith("=-")
        && std::all_of(boundary.begin() + 2, boundary.end(), [](char c) {
               return IsAlphanumeric(c) || c == '+' || c == '/';
           });
}

void AppendTwoDigits(QByteArray& out, int value)
{
    // Only the last two digits are kept, so 123 would give "23"; every caller passes a day or time
    // field below 100.
    out += char('0' + value / 10 % 10);
    out += char('0' + value % 10);
}

// "Mon, 14 Dec 2026 18:40:12 +0100" in local time.
QByteArray DateText(qint64 secsSinceEpoch)
{
    static constexpr const char* kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secsSinceEpoch);
    const QDate day = local.date();
    const QTime time = local.time();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    // Converts minutes into the hhmm form: 3600 s gives 60 min, then 1*100+0 = 100 and " +0100".
    // For -330 min, truncating division gives -5*100 + -30 = -530, written as " -0530".
    const int offset = offsetMinutes / 60 * 100 + offsetMinutes % 60;
    QByteArray text;
    text.reserve(32);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, matching the table order.
    text += kDays[day.dayOfWeek() - 1];
    text += ", ";
    AppendTwoDigits(text, day.day());
    text += ' ';
    text += kMonths[day.month() - 1];
    text += ' ';
    // The year is not padded; WritePlainNote has already rejected any year outside four digits.
    text += QByteArray::number(day.year());
    text += ' ';
    AppendTwoDigits(text, time.hour());
    text += ':';
    AppendTwoDigits(text, time.minute());
    text += ':';
    AppendTwoDigits(text, time.second());
    text += offset < 0 ? " -" : " +";
    text += QByteArray::number(std::abs(offset)).rightJustified(4, '0');
    return text;
}

void AppendHeader(QByteArray& out, const char* name, const QByteArray& value)
{
    // Skipping empty values is how an empty From or To header is left out entirely.
    if (value.isEmpty())
        return;
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
}

void AppendPartHeaders(QByteArray& out, const QByteArray& boundary, const char* type)
{
    out += "--";
    out += boundary;
    out += "\r\nContent-Type: ";
    out += type;
    out += "\r\nContent-Disposition: inline\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
}

} // namespace

std::optional<QByteArray> WritePlainNote(const TCallNoteParts& parts)
{
    // A single failed check makes the result empty, and no bytes are written.
    if (!IsPlainAddress(parts.from) || !IsPlainAddress(parts.to) || !IsPlainText(parts.subject)
        || !IsPlainMessageId(parts.messageId) || !IsPlainBoundary(parts.boundary))
        return std::nullopt;
    for (const auto& own : parts.ownLines) {
        // Only the values are checked; the header names are written as given.
        if (!IsPlainText(own.second))
            return std::nullopt;
    }
    const int year = QDateTime::fromSecsSinceEpoch(parts.date).date().year();
    // Keeps DateText's unpadded year at exactly four digits.
    if (year < 1000 || year > 9999)
        return std::nullopt;

    QByteArray out;
    // 640 bytes of header room plus half again the HTML size for encoding growth; this is a
    // capacity hint only.
    out.reserve(640 + parts.html.size() * 3 / 2);
    AppendHeader(out, "Date", DateText(parts.date));
    AppendHeader(out, "From", parts.from);
    AppendHeader(out, "Subject", parts.subject);
    AppendHeader(out, "To", parts.to);
    AppendHeader(out, "Message-Id", '<' + parts.messageId + '>');
    AppendHeader(out, "X-mailer", "GMime 3");
    for (const auto& [name, value] : parts.ownLines) {
        // Own lines use a bare ':' with no blank after it, unlike the lines AppendHeader writes.
        out += name;
        out += ':';
        out += value;
        out += "\r\n";
    }
    out += "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"";
    out += parts.boundary;
    out += "\"\r\n\r\n";
    AppendPartHeaders(out, parts.boundary, "text/plain; charset=us-ascii");
    // The text/plain part ends right after its blank line, so its body is empty.
    out += "\r\n";
    AppendPartHeaders(out, parts.boundary, "text/html; charset=utf-8");
    out += EncodeQuotedPrintable(parts.html);
    // Encoded HTML ends without a line break, or is empty for empty HTML, so CRLF comes before the
    // closing boundary.
    out += "\r\n--";
    out += parts.boundary;
    out += "--\r\n";
    return out;
}

TSmartEmailheader PlainNoteHeader(const TCallNoteParts& parts, TDateTime now)
{
    TSmartEmailheader header;
    header.sender = QString::fromUtf8(parts.from);
    header.subject = QString::fromUtf8(parts.subject);
    // Uses the same seconds and local time as the Date header that WritePlainNote writes.
    header.date = DateTimeFromQDateTime(QDateTime::fromSecsSinceEpoch(parts.date));
    header.recipients = QString::fromUtf8(parts.to);
    // X-mailer comes first, as in the written note, and own lines follow in the same "name:value"
    // form. They are joined with CRLF, with no CRLF after the last line.
    QStringList custom {QStringLiteral("X-mailer: GMime 3")};
    for (const auto& [name, value] : parts.ownLines)
        custom.append(QString::fromUtf8(name + ':' + value));
    header.customLines = custom.join(QStringLiteral("\r\n"));
    // The own fields are derived from the joined custom lines, not from the parts, so they match
    // what a reader of the note would get.
    header.own = ReadXHeaders(header.customLines, now);
    return header;
}

} // namespace qn
