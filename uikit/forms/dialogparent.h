#pragma once

#include <QObject>

class QWidget;

namespace qn {

// A parentless dialog or bordered window shown while the main form is visible gets a
// transient parent, so that it stays above the program's windows: the first visible,
// not minimised, modal window, failing that the first such window of any modality; never a
// window that stands on the form itself through its own parents. Installed on the
// application by the GUI start-up.
class TDialogParentFilter : public QObject {
public:
    explicit TDialogParentFilter(QObject* parent = nullptr) : QObject(parent) {}

    static QWidget* FindParentCandidate(const QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qn
