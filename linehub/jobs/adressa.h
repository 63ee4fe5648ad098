#pragma once

#include <QByteArray>
#include <QString>

namespace qn {

// One entry of the online telephone directory, all text.
struct TAdressA {
    QString VName;   // first name
    QString NName;   // surname
    QString Firma;   // company or full name
    QString Strasse; // street and house number
    QString Ort;
    QString PLZ;
    QString CallerName; // the composed display name
};

// "%uXXXX" gives that UTF-16 character (as far as Windows-1252 holds it, else "?"), "%XX" the
// Windows-1252 character of that byte; a malformed escape gives the character 0.
QString UnescapeDirectoryText(const QString& text);
// Every run of blanks becomes one blank.
QString CollapseBlanks(const QString& text);

// The entry read from the directory's answer page (lines with "getItemData" and nine items
// split at "', '"); a later such line overwrites an earlier one. CallerName is composed.
TAdressA ParseDirectoryPage(const QByteArray& page);

} // namespace qn
