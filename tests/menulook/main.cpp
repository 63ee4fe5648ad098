// Shows a test form for a look at the owner-drawn menus under a real X server:
//   qn_menulook          a form with a line edit and a text field; a right click gives the
//                        German edit menu
//   qn_menulook 0|1|2    the same form with a sample popup of style oxmNormal, oxmWin95 or
//                        oxmWin97 open (a checked, a disabled, a radio item, a shortcut,
//                        pictures, a submenu)
// The program ends when the form closes.
#include "uikit/app/guistartup.h"
#include "uikit/editmenu/contextmenus.h"
#include "uikit/editmenu/editicons.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/popupmenu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace qn;

namespace {

void FillSample(ToxPopupMenu& menu)
{
    menu.SetOptions(TOxm::oxmCustomFont | TOxm::oxmBanner | TOxm::oxmBackground | TOxm::oxmMultiLine);
    menu.SetColor(RGBColor(255, 255, 224));
    menu.Background()->SetStyle(TOxm::oxmHorzGradient);
    menu.Background()->SetGradient(clWhite);
    menu.Banner()->SetVertical(true);
    menu.Banner()->SetStyle(TOxm::oxmVertGradient);
    menu.Banner()->SetCaption(QStringLiteral("Beispielmenü"));
    ToxMenuItem* open = menu.AddItem(QStringLiteral("Öffnen"));
    open->setIcon(PasteTextIcon());
    open->SetShortCut(QKeySequence(QStringLiteral("Ctrl+O")));
    open->SetDefault(true);
    ToxMenuItem* save = menu.AddItem(QStringLiteral("Speichern unter ..."));
    save->setIcon(CopyTextIcon());
    save->setEnabled(false);
    menu.AddItem(QStringLiteral("-"));
    ToxMenuItem* checked = menu.AddItem(QStringLiteral("Immer im Vordergrund"));
    checked->setCheckable(true);
    checked->setChecked(true);
    ToxMenuItem* radio = menu.AddItem(QStringLiteral("Große Schrift"));
    radio->setCheckable(true);
    radio->setChecked(true);
    radio->SetRadioItem(true);
    ToxMenuItem* more = menu.AddItem(QStringLiteral("Weitere Einstellungen"));
    more->AddItem(QStringLiteral("Töne"));
    more->AddItem(QStringLiteral("Zeile 1||Zeile 2"));
    menu.AddItem(QStringLiteral("Beenden"));
}

} // namespace

int main(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    TGuiStartup startup({.carryMarker = false});
    TContextMenus contextMenus;

    QWidget form;
    form.setWindowTitle(QStringLiteral("Testformular"));
    form.resize(360, 220);
    form.move(20, 20);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), &form));
    auto* line = new QLineEdit(QStringLiteral("Müller-Lüdenscheidt"), &form);
    line->setObjectName(QStringLiteral("NameEdit"));
    layout->addWidget(line);
    layout->addWidget(new QLabel(QStringLiteral("Notiz:"), &form));
    layout->addWidget(new QPlainTextEdit(QStringLiteral("Rückruf am Montag"), &form));
    form.show();
    line->setFocus();
    line->setSelection(0, 6);

    ToxPopupMenu sample;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        FillSample(sample);
        sample.SetStyle(ToxmStyle(qBound(0, args[1].toInt(), 2)));
        QTimer::singleShot(300, &sample, [&] {
            sample.Popup(form.mapToGlobal(QPoint(40, 40)));
            sample.setActiveAction(sample.actions().at(3));
        });
    }
    return QApplication::exec();
}
