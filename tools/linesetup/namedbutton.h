#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace qn {

// A push button under the object name that tests and the look find it by.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text);

} // namespace qn
