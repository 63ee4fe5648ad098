#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>

class QStandardItemModel;

namespace qn {

// A drop-down list of check boxes: a click on an item ticks or unticks it and leaves the
// list open; the closed box shows the ticked items. Changes made by the user (not by
// SetItems or SetTicks) raise TicksChanged.
class TCheckComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCheckComboBox(QWidget* parent = nullptr);

    void SetItems(const QStringList& items, const QList<bool>& ticks);
    QStringList Items() const;
    QList<bool> Ticks() const;
    // Ticks or unticks one item as a user click does.
    void Toggle(int index);
    QString Summary() const;
    void showPopup() override;

Q_SIGNALS:
    void TicksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStandardItemModel* m_model;
    bool m_pressedInList = false;
};

} // namespace qn
