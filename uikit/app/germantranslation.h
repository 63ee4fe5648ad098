#pragma once

#include <QTranslator>

#include <memory>

namespace qn {

// Qt's own texts in German (standard buttons, file dialog, line-edit menu) from Qt's
// translation catalog, installed into the application. None when the catalog is missing:
// Qt then speaks English.
std::unique_ptr<QTranslator> InstallGermanQtTranslation();

} // namespace qn
