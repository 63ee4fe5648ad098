#pragma once

#include "foundation/text/datetime.h"

#include <QString>
#include <QStringList>

namespace qn {

// linehub's own header values of a call note.
struct TXData {
    QString accountName;
    QString messageTyp;
    QString computer;
    QString user;
    QString uid;
    TDateTime fileCreation = 0;
};

// The six own header lines in the order they are written, without blank after the colon.
QStringList XHeaderLines(const TXData& data);

// Reads the own values from a header block. Each value is decoded (encoded words) and then
// upper-cased; a missing date line leaves fileCreation 0, an unreadable one gives `now`.
TXData ReadXHeaders(const QString& headerText, TDateTime now);

} // namespace qn
