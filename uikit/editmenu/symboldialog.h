#pragma once

#include "uikit/editmenu/symboltext.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

namespace qn {

// "Symbol einfügen": a grid of special characters. A double click, Enter in the grid, F3 or
// "&Fertig" hands the chosen symbol to the insert callback and closes with OK; an empty cell
// hands nothing on. The dialog never grows past the screen: its grid scrolls instead.
class TSymbolDlg : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TSymbolDlg")

public:
    explicit TSymbolDlg(QWidget* parent = nullptr, const QString& settingsFolder = {});

    std::function<void(const QString& text)> OnInsert;

    QTableWidget* Grid() const { return m_grid; }
    const TSymbolSettings& Settings() const { return m_settings; }
    // The text of the current cell.
    QString CurrentSymbol() const;

    void fokClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrid();
    void FitToScreen();

    QString m_settingsFolder;
    TSymbolSettings m_settings;
    QTableWidget* m_grid;
    QWidget* m_panel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace qn
