// Shows the boxes as a program would, for a look at them under a real X server:
//   qn_boxlook question   a question with a help text (unfolded with "help" as second argument)
//   qn_boxlook input      an input box with a list of servers (dropped down with "list")
//   qn_boxlook message    a message box
// The program ends when the box closes.
#include "uikit/app/applicationtitle.h"
#include "uikit/app/guistartup.h"
#include "uikit/dialogs/messageboxes.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qn::SetApplicationTitle(QStringLiteral("QN-Tapi"));
    qn::TGuiStartupOptions options;
    options.carryMarker = false;
    qn::TGuiStartup startup(options);
    const QStringList args = QApplication::arguments();
    const QString role = args.value(1, QStringLiteral("question"));
    const bool unfold = args.value(2) == u"help";
    const auto quit = [] { QCoreApplication::quit(); };

    QPointer<qn::THtmlMessageBox> box;
    if (role == u"input") {
        qn::TInputBoxSpec request;
        request.prompt = QStringLiteral("Geben Sie den <b>Servernamen</b> oder die <b>IP-Adresse</b> Ihres Servers ein:");
        request.helpText = QStringLiteral("Den Namen erfahren Sie von Ihrem Systembetreuer.");
        request.defaultText = QStringLiteral("localhost");
        request.items = {QStringLiteral("localhost"), QStringLiteral("srv-buero"), QStringLiteral("192.168.0.10"),
            QStringLiteral("srv-lager"), QStringLiteral("ein-sehr-langer-servername.filiale-nord.example.com")};
        box = qn::OpenInputBox(request, [quit](bool, const QString&) { quit(); });
    } else if (role == u"message") {
        box = qn::OpenMessageBox(QStringLiteral("Die Verknüpfung wurde auf dem Desktop unter folgenden Namen erzeugt:"
                                                "<BR><B>QN-Tapi </B>"),
            {}, {}, quit);
    } else {
        box = qn::OpenQuestionBox(QStringLiteral("<b>Wirklich</b> beenden?<br>Laufende Gespräche werden nicht "
                                                 "unterbrochen, neue Anrufe aber nicht mehr gemeldet."),
            QStringLiteral("Der Leitungsserver läuft weiter. <a href=\"mailto:support@example.com\">Support "
                           "anschreiben</a>"),
            {}, [quit](bool) { quit(); });
    }
    if (unfold && box)
        box->UnfoldHelp();
    if (args.value(2) == u"list" && box) {
        QTimer::singleShot(500, box, [box] { box->findChild<QComboBox*>(QStringLiteral("FINPE"))->showPopup(); });
    }
    return QApplication::exec();
}
