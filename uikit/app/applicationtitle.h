#pragma once

#include <QString>

namespace qn {

// The program's title, the caption of its boxes. Kept apart from Qt's display name, which Qt
// appends to every window title ("Einstellen — TAPI einstellen").
void SetApplicationTitle(const QString& title);
// The title set, else the application's name.
QString ApplicationTitle();

} // namespace qn
