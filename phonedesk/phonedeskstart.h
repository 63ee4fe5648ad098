#pragma once

#include "dataclient/io.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qn {

// The named mutex that keeps phonedesk to one instance per user.
inline const QString kPhonedeskMutex = QStringLiteral("{C7761BC0-150E-4D07-993F-EA1D9D18E732}");

// The program's version text, empty when the build gave none.
QString PhonedeskVersion();

// Sends Command 13 with the number to the running instance through the hub.
void SendShowToRunningInstance(const QString& number);

// The number field's text for the arguments of a start (number, name1, name2, name3): the
// number, a blank and the names without their digits; empty without a number.
QString NumberFromArgs(const QStringList& arguments);

// phonedesk's own datagate, connected in direct file mode (a failed start is logged). A
// connection that fails or is refused shows its German box before the program ends.
std::unique_ptr<TIO> OpenDataConnection(TIOOptions options = {});

// The whole program: single instance, hand-over to a running one, the window, the restart.
int RunPhonedesk(int argc, char** argv);

} // namespace qn
