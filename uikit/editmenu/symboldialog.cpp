/*
 * Shows a grid of symbols above an OK and cancel panel. Each time the dialog is shown, the grid is
 * rebuilt from the settings, and the window is sized to the grid and centred on its screen. Every
 * way of choosing ends in fokClick: the OK button, a double click, Enter, Return or F3 in the
 * grid, or F3 elsewhere. fokClick hands the current cell's text to OnInsert and accepts.
 */
#include "uikit/editmenu/symboldialog.h"

#include "uikit/app/formsetuphook.h"
#include "uikit/editmenu/symbolcelldelegate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qn {
namespace {

constexpr int GridLineWidth = 1;

bool IsChooseKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F3;
}

} // namespace

TSymbolDlg::TSymbolDlg(QWidget* parent, const QString& settingsFolder)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint),
      m_settingsFolder(settingsFolder), m_grid(new QTableWidget(this)), m_panel(new QWidget(this)),
      m_ok(new QPushButton(QStringLiteral("&Fertig"), m_panel)),
      m_cancel(new QPushButton(QStringLiteral("&Abbruch"), m_panel))
{
    setObjectName(QStringLiteral("SymbolDlg"));
    setWindowTitle(QStringLiteral("Symbol einfügen"));
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_ok->setObjectName(QStringLiteral("fok"));
    m_cancel->setObjectName(QStringLiteral("FCancel"));
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setItemDelegate(new TSymbolCellDelegate(m_grid));
    // The filter takes Enter, Return and F3 pressed in the grid before the table handles them, so
    // they choose a symbol there.
    m_grid->installEventFilter(this);
    auto* buttons = new QHBoxLayout(m_panel);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_panel);
    setMinimumSize(180, 100);
    connect(m_ok, &QPushButton::clicked, this, &TSymbolDlg::fokClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TSymbolDlg::fokClick);
    CallFormSetupHook(this, 1);
}

QString TSymbolDlg::CurrentSymbol() const
{
    const QTableWidgetItem* item = m_grid->currentItem();
    return item ? item->text() : QString();
}

void TSymbolDlg::fokClick()
{
    const QString symbol = CurrentSymbol();
    // An empty cell, or no current cell, gives an empty string; nothing is inserted, but the
    // dialog still closes with OK.
    if (!symbol.isEmpty() && OnInsert)
        OnInsert(symbol);
    accept();
}

void TSymbolDlg::showEvent(QShowEvent* event)
{
    // Settings are read on every show, so a dialog shown again uses the settings as they are then.
    m_settings = ReadSymbolSettings(m_settingsFolder);
    FillGrid();
    FitToScreen();
    QDialog::showEvent(event);
}

void TSymbolDlg::FillGrid()
{
    m_grid->clear();
    m_grid->setColumnCount(m_settings.columns);
    m_grid->setRowCount(m_settings.rows);
    const int cell = m_settings.cellSize;
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->horizontalHeader()->setDefaultSectionSize(cell);
    m_grid->verticalHeader()->setDefaultSectionSize(cell);
    for (int i = 0; i < m_settings.symbols.size(); ++i)
        m_grid->setItem(i / m_settings.columns, i % m_settings.columns, new QTableWidgetItem(m_settings.symbols[i]));
    for (int i = int(m_settings.symbols.size()); i < m_settings.rows * m_settings.columns; ++i) {
        auto* empty = new QTableWidgetItem;
        m_grid->setItem(i / m_settings.columns, i % m_settings.columns, empty);
    }
    // The first cell is made current so that choosing at once takes its symbol.
    m_grid->setCurrentCell(0, 0);
}

void TSymbolDlg::FitToScreen()
{
    // Each cell counts one pixel of grid line, and the wanted size allows one extra cell plus
    // small margins. With cell size 20, 10 columns and 8 rows, the width is 21 * 11 + 10 = 241 and
    // the height is 21 * 9 + the panel height + 15.
    const int cell = m_settings.cellSize + GridLineWidth;
    QSize wanted(cell * (m_settings.columns + 1) + 10,
                 cell * (m_settings.rows + 1) + m_panel->sizeHint().height() + 15);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size() - QSize(40, 60);
        // The size is kept within the screen's free area less 40 by 60 pixels, but never below the
        // 180 by 100 minimum; a larger grid scrolls.
        wanted = wanted.boundedTo(room).expandedTo(minimumSize());
    }
    resize(wanted);
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(), wanted);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TSymbolDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3) {
        fokClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TSymbolDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress && IsChooseKey(static_cast<QKeyEvent*>(event))) {
        fokClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qn
