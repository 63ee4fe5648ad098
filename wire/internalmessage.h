#pragma once

#include "wire/variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qn {

// Who calls a service. RessourceName stays on the caller's side: it is not carried.
struct TIdentity {
    QString Password;
    QString UserName;
    QString Location;
    QString RessourceName;
    QString Data;

    friend bool operator==(const TIdentity&, const TIdentity&) = default;
};

// The result array every service answers with: 21 values, 19 the status text, 20 the
// error text.
constexpr qsizetype kResultArraySize = 21;
constexpr qsizetype kResultStatus = 19;
constexpr qsizetype kResultError = 20;

// The "IMP" call message: which function of which service is called, by whom, with which
// values; on the way back the results.
struct TInternalMessage {
    static constexpr qint32 kNewCode = -1;
    static constexpr qint32 kDecodeErrorCode = 5000;

    qint32 Code = kNewCode;
    QList<TVariant> Values; // a new message holds kResultArraySize empty texts
    QString FunctionName; // "LOADMESSAGE", "SAVEMESSAGE", ...
    QString ServiceName; // "KBMMW_SQLSERVICE", ...
    TIdentity Identity;
    qint32 Tag = 0;
    QString Text1;
    QString Text2;

    friend bool operator==(const TInternalMessage&, const TInternalMessage&) = default;
};

// Values handed to the handlers of pipe-host messages.
struct TClientBackData {
    QList<TVariant> Values;
};

QList<TVariant> NewResultArray();
TInternalMessage NewInternalMessage(const TIdentity& identity = {});

// Password, UserName, Location and Data joined by ';' (a ';' inside becomes a TAB).
QString IdentityToText(const TIdentity& identity);
TIdentity TextToIdentity(const QString& text);

// Appends the message as one variant array (Code, identity text, FunctionName, ServiceName,
// Tag, Text1, Text2, then the values). Never raises: on an error (such as an array of two
// dimensions among the values) the bytes written up to it stay and writing ends there.
void WriteInternalMessage(const TInternalMessage& message, QByteArray& target);
// Never raises: undecodable bytes give the code 5000 message with "Fehler(V2S)" in element
// 19 and the error text in element 20. bytesRead (optional) tells how far it read.
TInternalMessage ReadInternalMessage(QByteArrayView source, qsizetype* bytesRead = nullptr);

TClientBackData ValuesToClientBackData(const QList<TVariant>& values);

} // namespace qn
