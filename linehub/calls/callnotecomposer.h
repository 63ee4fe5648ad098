#pragma once

#include "foundation/text/datetime.h"
#include "linehub/calls/callnoteparts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qn {

class TACC;

// The values the template placeholders stand for, in the order they are filled.
struct TCallNoteValues {
    QString callTo;
    QString callFrom;
    QString name;
    QString time;
    QString date;
};

// What the composer takes from its caller so that a note is the same for the same input.
struct TCallNoteStamp {
    QString uid;       // 32 lower-case hex digits
    TDateTime created = 0;
    QString computer;  // "Unbekannter Computer" when empty
    QString user;      // "Unbekannter Benutzer" when empty
    QByteArray boundary; // separates the note's parts; a fresh one when empty
};

struct TEMLComposerResult {
    QByteArray eml;
    // The parts of a note written directly, whose header is known without reading it.
    std::optional<TCallNoteParts> plainParts;
    QString smallTemplate;
    QString accountName;
    QString uid;
    TDateTime created = 0;
};

// Message types by index: 0 none, 1 "eMail", 2 "Voice", 3 "Voicerecorder", 4 "Fax".
QString MessageTypeName(int index);
// The first type whose name occurs in the text (any case), else the text as a number 0..4,
// else 0.
int MessageTypeIndex(const QString& text);

// Builds the EML call note from the account's templates. Placeholder values are outside
// text: they are HTML-escaped in the templates, and header values lose CR and LF.
TEMLComposerResult ComposeCallNote(const TCallNoteValues& values, const QString& subject, int messageType,
                                   const TACC& account, bool replaceEmptyValues, const TCallNoteStamp& stamp);

} // namespace qn
