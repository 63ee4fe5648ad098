#pragma once

#include "phonedesk/databinding/recorddrag.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace qn {

// A journal record as it travels in a drag or on the clipboard.
struct TClipRecord {
    QString msgFrom; // the number
    QString aName;   // the name
    bool operator==(const TClipRecord&) const = default;
};

// What a drag of journal rows carries: MSGFROM and ANAME in the record set, MSGFROM as the text.
TRecordDragFields ClipRecordDragFields();

// The records as a record set with the fields MSGFROM and ANAME (strings of 255) in the
// binary record stream; a drag carries it in a drag record named "TMessageData".
QByteArray WriteClipRecords(const QList<TClipRecord>& records);
// The records of such a stream; bytes after its end (a drag record's zero padding) are
// ignored. None for a stream that is not one.
std::optional<QList<TClipRecord>> ReadClipRecords(QByteArrayView stream);

} // namespace qn
