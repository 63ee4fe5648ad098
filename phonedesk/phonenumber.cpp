/*
 * Pulls a dialable number out of free text. When the trimmed text holds no ASCII letter every
 * digit and "+" is kept in order; otherwise the text is scanned for runs of dial characters and
 * separators, the longest run wins and its separators are dropped.
 */
#include "phonedesk/phonenumber.h"

namespace qn {

namespace {

bool IsDialChar(QChar c) { return (c >= u'0' && c <= u'9') || c == u'+'; }
bool IsSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'\\'; }
bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

QString DialCharsOf(const QString& text)
{
    QString result;
    for (QChar c : text) {
        if (IsDialChar(c))
            result += c;
    }
    return result;
}

} // namespace

QString ExtractPhoneNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Letters outside ASCII such as "ü" do not count, so only ASCII letters switch to the run
    // search; "+49 (30) 123" has none and gives "+4930123".
    if (std::none_of(trimmed.begin(), trimmed.end(), IsAsciiLetter))
        return DialCharsOf(trimmed);

    qsizetype bestStart = 0;
    qsizetype bestLength = 0;
    qsizetype start = 0;
    // Running i up to size() closes a run that reaches the end of the text; blanks and brackets
    // end a run, so "030-12 Fax" splits at the blank.
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        const bool inRun = i < trimmed.size() && (IsDialChar(trimmed[i]) || IsSeparator(trimmed[i]));
        if (inRun)
            continue;
        // Strictly greater keeps the first of equal runs: in "Tel 030-1 Fax 040-2" both runs are 5
        // long and "030-1" gives "0301".
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        // The next run can start no earlier than the character after the one that broke the run.
        start = i + 1;
    }
    // With no run at all bestLength stays 0 and the result is empty, as for "Firma ABC".
    return DialCharsOf(trimmed.mid(bestStart, bestLength));
}

} // namespace qn
