#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace qn {

// "Einstellen": the start address and the view of the map route.
class TMapSetup : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TMapSetup")
public:
    explicit TMapSetup(QWidget* parent = nullptr);

    // Stores the fields and closes.
    void Accept();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_start;
    QComboBox* m_view;
};

} // namespace qn
