#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The files of the look folder: "CurrentLook.txt" (one line CurrentLook=<name>) and one rule
// file "LookAndFeel[<name>].txt" per look. Files are Windows-1252 with CR LF line ends and
// are replaced atomically.

inline constexpr char16_t DefaultLookName[] = u"Pastell";

// Client root + "LookAndFeel/", created with its parents on every call.
QString GetLookAndFeelFolder();
// The rule file of a look in the look folder.
QString LookFileName(const QString& name);

// A look name becomes part of a file name: one holding "/", "\", "..", or a control
// character is refused.
bool IsValidLookName(const QString& name);

// The current look. With no (or an empty) "CurrentLook.txt" the current look becomes
// "Pastell": its rule file is written when it is missing (a user's edits stay) and
// "CurrentLook.txt" is written. A refused name gives an empty text. When a list is given, it
// receives the names of all looks.
QString GetCurrentLook(QStringList* looks = nullptr);
// Makes the name the current look; false (and a warning) for a refused name or a failed write.
bool SaveCurrentLook(const QString& name);

// The built-in "Pastell" look as stored, and writing it; false (and a warning) when the
// write fails.
QByteArray DefaultLookBytes();
bool WriteDefaultLook();

// Fills the list with the names of the looks ("LookAndFeel*.txt"; the text between the first
// "[" and the first "]", empty without them) and returns the first one.
QString ListLooks(QStringList& list);

} // namespace qn
