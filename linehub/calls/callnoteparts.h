#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

namespace qn {

// A call note's values as they go into the mail: header values are UTF-8 on one line.
struct TCallNoteParts {
    QByteArray from;      // the sender's mailbox address; no header when empty
    QByteArray to;        // the same for the recipient
    QByteArray subject;
    qint64 date = 0;      // seconds since the epoch, written in local time
    QByteArray messageId; // without angle brackets
    // The note's own header lines (name, value), written with no blank after the colon.
    QList<std::pair<QByteArray, QByteArray>> ownLines;
    QByteArray html;      // the text of the HTML part beside an empty plain one
    QByteArray boundary;  // separates the parts
};

// A separator of the form GMime makes ("=-" and 20 random base64 characters).
QByteArray NewNoteBoundary();

} // namespace qn
