// Shows a grid of three columns over a few calls, the date column moved to the front, for a
// look at the header menu under a real X server (a right click on the header opens it):
//   qn_gridlook          the columns in header order, "Sichern" and "Wiederherstellen"
//   qn_gridlook index    the columns in their index order, "Von" disabled by the owner's hook
//                        and "Datum-Zeit" hidden by it
// The program ends when the window closes.
#include "dataset/virtualdataset.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/databinding/headermenu.h"
#include "uikit/app/guistartup.h"

#include <QApplication>
#include <QHeaderView>

using namespace qn;

int main(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    TGuiStartupOptions options;
    options.carryMarker = false;
    TGuiStartup startup(options);
    const bool indexOrder = QApplication::arguments().value(1) == u"index";

    TVirtualDataset calls;
    calls.SetFieldDefs({{QStringLiteral("ID"), ftAutoInc, 0}, {QStringLiteral("ANAME"), ftString, 200},
                        {QStringLiteral("MSGFROM"), ftString, 100}});
    calls.Open();
    const QStringList names{QStringLiteral("Stadtwerke Köln"), QStringLiteral("Dr. Anna Schröder"),
                            QStringLiteral("Bäckerei Weiß"), QStringLiteral("Unbekannt")};
    for (int i = 0; i < names.size(); ++i)
        calls.AppendRecord({i + 1, names[i], QStringLiteral("0221 47%1").arg(11 + i)});
    calls.First();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Anrufe"));
    window.resize(460, 260);
    TDataSetRowsView view(calls, &window);
    view.setGeometry(8, 8, 444, 244);
    view.LayoutFile = QStringLiteral("GRIDLOOK.VST");
    view.AddColumn({QStringLiteral("Name"), 180, true, QStringLiteral("<b>[ANAME]</b>"), {}});
    view.AddColumn({QStringLiteral("Von"), 120, false, {}, QStringLiteral("MSGFROM")});
    view.AddColumn({QStringLiteral("Datum-Zeit"), 100, false, {}, QStringLiteral("ID")});
    view.SetupHeader();
    view.Header()->moveSection(2, 0);
    if (indexOrder) {
        THeaderPopupMenu* menu = view.HeaderPopupMenu();
        menu->VTOptions = THeaderPopupMenu::kIndexOrder;
        menu->onAddHeaderPopupItem = [](TDataSetRowsView&, int column, THeaderItemKind& kind) {
            if (column == 1)
                kind = THeaderItemKind::Disabled;
            else if (column == 2)
                kind = THeaderItemKind::Hidden;
        };
    }
    window.move(40, 40);
    window.show();
    return QApplication::exec();
}
