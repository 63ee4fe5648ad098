#pragma once

#include "linehub/calls/localsetup.h"

#include <QString>

namespace qn {

// The router call monitor's settings as linesetup edits them.
struct TFritzRc {
    qint32 Port = TLocalSetup::kDefaultFritzPort;
    QString Host;
    bool Enabled = false;
    QString MSN; // comma text

    bool operator==(const TFritzRc&) const = default;
};

// The port of the port field: the trimmed text as a number, the default port when it is no
// number or outside 1..65535. The connection test and "&Weiter" both take it from here, so
// the port tested is the port stored.
qint32 PortFromText(const QString& text);

} // namespace qn
