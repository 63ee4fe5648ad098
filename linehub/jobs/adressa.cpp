/*
 * Turns an online directory page into a TAdressA and composes its multi-line caller name.
 * ParseDirectoryPage decodes the page with Win1252 and takes the fields of each line that has nine
 * "', '"-separated items. It unescapes them with UnescapeDirectoryText and splits the name into
 * company and person. ComposeCallerName then joins company, person, street and town with CRLF and
 * tidies the blanks with CollapseBlanks.
 */
#include "linehub/jobs/adressa.h"

#include "foundation/text/textutils.h"
#include "foundation/text/win1252.h"

#include <QStringList>

namespace qn {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Reads count characters starting at from as hexadecimal; text that does not parse gives 0.
int HexValue(const QString& text, qsizetype from, qsizetype count)
{
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok, 16);
    return ok ? value : 0;
}

void ComposeCallerName(TAdressA& entry)
{
    const QString firma = entry.Firma.trimmed();
    const QString surnameFirst = QString(entry.NName + QLatin1Char(' ') + entry.VName).trimmed();
    const QString firstNameFirst = QString(entry.VName + QLatin1Char(' ') + entry.NName).trimmed();
    const QString town = entry.PLZ + QLatin1Char(' ') + entry.Ort;
    // A separate person line is added only when the company differs from the person's name in
    // either order. E.g. company "Acme GmbH" with Hans Müller gives four lines, while a name with
    // no " , " leaves Firma equal to the name and gives three.
    QString name = firma != surnameFirst && firma != firstNameFirst
                       ? QString(entry.Firma + kCrLf + firstNameFirst + kCrLf + entry.Strasse + kCrLf + town)
                       : QString(entry.Firma + kCrLf + entry.Strasse + kCrLf + town);
    // Trimming drops the CRLFs left at either end by empty parts, and each double CRLF then
    // becomes one, removing an empty middle line.
    name = CollapseBlanks(name.trimmed());
    entry.CallerName = name.replace(kCrLf + kCrLf, kCrLf);
}

} // namespace

QString UnescapeDirectoryText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A plain char, or a '%' that is the last char, is copied as it is.
        if (ch != QLatin1Char('%') || i + 1 >= text.size()) {
            result.append(ch);
            continue;
        }
        // %u needs four hex digits after it, so i + 5 must lie inside the text; otherwise the
        // two-digit form below is tried.
        if ((text.at(i + 1) == QLatin1Char('u') || text.at(i + 1) == QLatin1Char('U')) && i + 5 < text.size()) {
            const char16_t code = static_cast<char16_t>(HexValue(text, i + 2, 4));
            // Only what the ANSI code page holds survives.
            result.append(Win1252::fromUnicode(code) >= 0 ? QChar(code) : QLatin1Char('?'));
            // Moves i onto the last hex digit; the loop's ++i steps past it.
            i += 5;
        } else if (i + 2 < text.size()) {
            // The byte is mapped through the code page, so e.g. %FC gives ü; i += 2 plus ++i skips
            // both digits.
            result.append(QChar(Win1252::toUnicode(static_cast<unsigned char>(HexValue(text, i + 1, 2)))));
            i += 2;
        } else {
            result.append(ch);
        }
    }
    return result;
}

QString CollapseBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // A space is dropped when the result already ends in a space; other whitespace is kept and
    // breaks a run.
    for (const QChar ch : text) {
        if (ch == QLatin1Char(' ') && result.endsWith(QLatin1Char(' ')))
            continue;
        result.append(ch);
    }
    return result;
}

TAdressA ParseDirectoryPage(const QByteArray& page)
{
    TAdressA entry;
    const QString text = Win1252::decode(page);
    // Each valid entry line overwrites the fields set before it, so mostly the last one wins;
    // NName and VName change only when the name splits into two words.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("getItemData")))
            continue;
        const QStringList items = SplitString(QStringLiteral("', '"), line);
        // A line whose split is not exactly nine items is skipped, e.g. one whose name itself
        // contains "', '".
        if (items.size() != 9)
            continue;
        QString name = UnescapeDirectoryText(items.at(5));
        entry.CallerName = name;
        entry.Firma = name;
        // In "person , company", the part after " , " is the company; without " , ", Firma stays
        // the whole name.
        const QStringList company = SplitString(QStringLiteral(" , "), name);
        if (company.size() == 2) {
            name = company.at(0);
            entry.Firma = company.at(1);
        }
        // Only a two-word person name is split, surname first; other names leave NName and VName
        // as they were.
        const QStringList person = SplitString(QStringLiteral(" "), name);
        if (person.size() == 2) {
            entry.NName = person.at(0);
            entry.VName = person.at(1);
        }
        entry.PLZ = UnescapeDirectoryText(items.at(3));
        entry.Ort = UnescapeDirectoryText(items.at(4));
        // Street and house number are joined before unescaping.
        entry.Strasse = UnescapeDirectoryText(items.at(6) + QLatin1Char(' ') + items.at(7));
    }
    // Runs even when no line matched; the empty entry then composes to an empty caller name.
    ComposeCallerName(entry);
    return entry;
}

} // namespace qn
