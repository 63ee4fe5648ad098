/*
 * Settings dialog for the map route, editing the start address and the view. Both are loaded
 * through LoadMapSettings when the dialog is built. They are stored through SaveMapSettings only
 * when the user confirms with the button or F3. Close and Escape reject the dialog and leave the
 * settings unchanged.
 */
#include "phonedesk/mapsetup.h"

#include "phonedesk/maproute.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/screens/formplacement.h"
#include "uikit/widgets/htmllabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qn {

TMapSetup::TMapSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapSetup"));
    setWindowTitle(QStringLiteral("Einstellen"));
    // The background is filled white through the palette, and setAutoFillBackground makes the
    // Window colour actually paint.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* startLabel = new THtmlLabel(this);
    startLabel->SetHTMLText(QStringLiteral("<P align=\"right\">Startadresse</B></P>"));
    auto* viewLabel = new THtmlLabel(this);
    viewLabel->SetHTMLText(QStringLiteral("<P align=\"right\">Ansicht</P>"));
    m_start = new QLineEdit(this);
    m_start->setObjectName(QStringLiteral("DCStartAdress"));
    m_view = new QComboBox(this);
    m_view->setObjectName(QStringLiteral("DCViewMode"));
    // The item order matches TMapsLink's view values 0 to 3, because the combo index is stored
    // directly as the view.
    m_view->addItems({QStringLiteral("Map"), QStringLiteral("Satellit"), QStringLiteral("Hybrid"),
                      QStringLiteral("Terrain")});
    auto* ok = new QPushButton(QStringLiteral("&Übernehmen"), this);
    ok->setObjectName(QStringLiteral("flOk"));
    auto* close = new QPushButton(QStringLiteral("Schliessen"), this);
    close->setObjectName(QStringLiteral("fclose"));
    // The accept button saves before closing, while Close only rejects.
    connect(ok, &QPushButton::clicked, this, &TMapSetup::Accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(startLabel, 0, 0);
    grid->addWidget(m_start, 0, 1, 1, 2);
    grid->addWidget(viewLabel, 1, 0);
    grid->addWidget(m_view, 1, 1, 1, 2);
    grid->addWidget(ok, 2, 1);
    grid->addWidget(close, 2, 2);
    resize(420, 130);

    const TMapSettings settings = LoadMapSettings();
    m_start->setText(settings.startAddress);
    // A stored view outside 0 to 3 is clamped, so the combo always shows a selection.
    m_view->setCurrentIndex(std::clamp(settings.view, 0, 3));
    SetScreenCentred(this, true);
    // This runs last, so the hook receives the fully built and filled dialog.
    CallFormSetupHook(this, 1);
}

void TMapSetup::Accept()
{
    SaveMapSettings({m_start->text(), m_view->currentIndex()});
    accept();
}

void TMapSetup::keyPressEvent(QKeyEvent* event)
{
    // F3 acts like the accept button. Every other key goes to QDialog, so Escape still rejects.
    if (event->key() == Qt::Key_F3) {
        Accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qn
