// Shows a telephony-client-like form in the current look, as a program would, for a look at
// it under a real X server:
//   qn_formlook        at the scale level the scale file gives the form (100 % on a new folder)
//   qn_formlook 120    the form's scale level set to 1 (120 %) in the scale file first
// The program ends when the form closes.
#include "foundation/files/atomicfile.h"
#include "uikit/app/guistartup.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/widgets/flatbutton.h"
#include "uikit/widgets/panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

class TTapiClient2 : public QWidget {
    Q_OBJECT

public:
    TTapiClient2()
    {
        setWindowTitle(QStringLiteral("QN-Tapi"));
        resize(420, 300);
        auto* menuBar = new QMenuBar(this);
        menuBar->setGeometry(0, 0, 420, 22);
        QMenu* file = menuBar->addMenu(QStringLiteral("&Datei"));
        file->addAction(QStringLiteral("&Wählen ..."));
        file->addAction(QStringLiteral("&Beenden"));
        menuBar->addMenu(QStringLiteral("&Ansicht"));
        menuBar->addMenu(QStringLiteral("&Hilfe"));

        auto* top = new qn::TPanel(this);
        top->setObjectName(QStringLiteral("Panel1"));
        top->setGeometry(8, 30, 404, 60);
        auto* name = new QLabel(QStringLiteral("Müller Sanitär GmbH\n0221 4711-0"), top);
        name->setGeometry(10, 8, 250, 44);
        auto* dial = new qn::TFlatButton(QStringLiteral("Wählen"), top);
        dial->setGeometry(300, 16, 90, 28);

        auto* list = new QListWidget(this);
        list->setGeometry(8, 98, 260, 160);
        list->addItems({QStringLiteral("09:12  Stadtwerke Köln"), QStringLiteral("09:40  Dr. Anna Schröder"),
                        QStringLiteral("10:05  Unbekannt"), QStringLiteral("10:31  Bäckerei Weiß")});
        auto* side = new qn::TPanel(this);
        side->setGeometry(276, 98, 136, 160);
        auto* lines = new QComboBox(side);
        lines->addItems({QStringLiteral("Leitung 1"), QStringLiteral("Leitung 2")});
        lines->setGeometry(8, 8, 120, 26);
        auto* hangUp = new qn::TFlatButton(QStringLiteral("Auflegen"), side);
        hangUp->setGeometry(8, 44, 120, 28);
        auto* status = new QLabel(QStringLiteral("Bereit"), this);
        status->setGeometry(8, 266, 400, 24);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qn::TGuiStartupOptions options;
    options.carryMarker = false;
    qn::TGuiStartup startup(options);
    if (QApplication::arguments().value(1) == u"120")
        qn::TAtomicFileWriter::replace(startup.FormHook().ScaleFileName(), "TTapiClient2=1\r\n");

    TTapiClient2 form;
    qn::CallFormSetupHook(&form);
    form.move(20, 20);
    form.show();
    return QApplication::exec();
}

#include "main.moc"
