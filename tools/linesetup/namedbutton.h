#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace qn {

// A push button under the object name that tests and the look find it by; a flat button
// takes the look class of its kind ("TFlatButton", "TFlatSpeedButton").
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text, const char* lookClass = nullptr);

} // namespace qn
