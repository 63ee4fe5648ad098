#pragma once

#include <QComboBox>
#include <QDialog>
#include <QHostAddress>

class QPushButton;

namespace qn {

class THtmlLabel;

// The closed address box draws its entry like the rows of its list.
class TServerCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Lets the user choose the server's name or address: "localhost", the stored entries and the
// servers that answer the discovery. Results: 1 confirmed, 2 closed, 3 end of program.
class TServerDlg : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TServerDlg")

public:
    enum Result { Confirmed = 1, Closed = 2, EndProgram = 3 };

    // Discovery port 0: no search. The target of the search is the broadcast address unless set.
    TServerDlg(const QString& current, quint16 discoveryPort, bool restartWording, QWidget* parent = nullptr);
    ~TServerDlg() override;

    void SetDiscoveryTarget(const QHostAddress& target) { m_discoveryTarget = target; }
    QString Address() const;
    TServerCombo* AddressBox() const { return m_box; }
    QPushButton* OkButton() const { return m_ok; }

    // The first answer of the discovery (later ones are ignored).
    void TakeDiscoveryAnswer(const QString& port, const QString& name, const QString& address);
    // Adds an entry typed by the user at the top and selects it; false when refused or known.
    bool AddCustomEntry(const QString& entry);
    void RemoveSelectedEntry();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Confirm();
    void AskCustomEntry();
    void SelectCurrent();
    void InsertTop(const QString& entry, const QString& port = {});
    void UpdateOk();

    QString m_current;
    quint16 m_port;
    QHostAddress m_discoveryTarget = QHostAddress(QHostAddress::Broadcast);
    bool m_searching = false;
    bool m_discovered = false;
    TServerCombo* m_box = nullptr;
    QPushButton* m_ok = nullptr;
};

// Shows the dialog modally and returns its result; on 1 the address is the chosen entry.
// With a rectangle the dialog's right edge sits on its right edge, its top 2 pixels below it.
int AskServerAddress(QString& address, quint16 port, const QRect& below, bool restartWording);

} // namespace qn
