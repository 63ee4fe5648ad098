#pragma once

#include <QString>

// The pipe host: the program that passes transport-header messages between the suite's
// programs. Only append; every program of the suite relies on these values.
namespace qn::pipehost {

inline const QString kPipeName = QStringLiteral("ORBQtPipeServer001");
// Beside the other programs in the program folder.
inline const QString kProgramFileName = QStringLiteral("pipehost");

// Program ids in the header's Destination and Source fields.
constexpr qint32 kNotifierId = 7000;    // callpopup: takes the rows of filed calls
constexpr qint32 kAllClientsId = 8000;
constexpr qint32 kLineServerId = 9000;  // linehub

// The message shown once when the connection cannot be kept up.
inline const QString kBlockedText = QStringLiteral(
    "Die internerne Kommunikation wurde unterbrochen.\r\n"
    "Das Programm \"pipehost.exe\" wird anscheinend durch Ihr System an der Ausführung gehindert.");

} // namespace qn::pipehost
