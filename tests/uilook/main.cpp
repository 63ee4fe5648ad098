// qn_uilook: opens forms of the UI kit the way a program of the suite does, so that they can
// be looked at under a real X server.
//   qn_uilook place [seconds]   a centred form taller than the screen and a second form
//                               asked for beyond the screen's right edge, both placed on
//                               the primary monitor; prints the monitors and the
//                               forms' geometry
#include "uikit/app/guistartup.h"
#include "uikit/screens/formplacement.h"
#include "uikit/screens/monitorlayout.h"
#include "uikit/screens/preferredmonitor.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using namespace qn;

// Formats a rectangle as left, top, width and height, e.g. QRect(0, 40, 1600, 1040) gives "0, 40,
// 1600 x 1040".
QString Describe(const QRect& rect)
{
    return QStringLiteral("%1, %2, %3 x %4").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}

// Each line is flushed at once, so a process reading the output sees every line as soon as it is
// printed.
void Say(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The label takes the stretch above an OK/Cancel box whose buttons are connected to nothing. The
// layout and widgets become children of the dialog, and the returned pointer owns the dialog.
std::unique_ptr<QDialog> MakeForm(const QString& title, const QString& text)
{
    auto form = std::make_unique<QDialog>();
    form->setWindowTitle(title);
    auto* layout = new QVBoxLayout(form.get());
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    return form;
}

// Returns 2 when no monitor is read; otherwise it runs the event loop for the given seconds and
// returns its exit code. The first monitor of the layout is the one both forms are placed on.
int RunPlace(QApplication& app, int seconds)
{
    const TMonitorLayout monitors = ReadMonitorLayout();
    if (monitors.isEmpty())
        return 2;
    const TMonitor& primary = monitors.first();

    auto tall = MakeForm(QStringLiteral("Zentriertes Formular"),
                         QStringLiteral("Gewünscht: 560 x %1, zentriert.\nArbeitsbereich: %2")
                             .arg(primary.workArea.height() + 400)
                             .arg(Describe(primary.workArea)));
    // The form asks for 400 pixels more than the work area, e.g. a work area 1040 high gives a
    // request of 1440.
    tall->resize(560, primary.workArea.height() + 400);
    SetScreenCentred(tall.get(), true);
    KeepFormOnMonitor(tall.get(), true, monitors);

    auto beyond = MakeForm(QStringLiteral("Formular am rechten Rand"),
                           QStringLiteral("Gewünscht ab x = %1, rechts außerhalb des Bildschirms.")
                               .arg(primary.bounds.right() - 100));
    // QRect::right() is the last pixel column, so bounds of 1600 width at x 0 give x = 1499, and
    // 380 wide the form reaches column 1878, past the edge.
    beyond->setGeometry(primary.bounds.right() - 100, 80, 380, 220);
    {
        // The scope object exists only around the second form's call; the tall form's call is made
        // without it.
        TPreferredMonitorScope onPrimary(0);
        KeepFormOnMonitor(beyond.get(), true, monitors);
    }
    tall->show();
    beyond->show();
    // The lambda captures by reference, which holds because monitors, tall and beyond live until
    // app.exec() returns. The delay lets both forms be shown and framed before their frame
    // geometry is read.
    QTimer::singleShot(1500, &app, [&] {
        for (int i = 0; i < monitors.size(); ++i)
            Say(QStringLiteral("MONITOR %1 %2: %3, work area %4")
                    .arg(i)
                    .arg(monitors[i].name, Describe(monitors[i].bounds), Describe(monitors[i].workArea)));
        Say(QStringLiteral("TALL %1").arg(Describe(tall->frameGeometry())));
        Say(QStringLiteral("BEYOND %1").arg(Describe(beyond->frameGeometry())));
    });
    // A missing or non-numeric seconds argument gives 30 or 0. With 0 the loop quits before the
    // 1.5 s report is printed.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    TGuiStartup::PreferX11();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    TGuiStartupOptions options;
    options.carryMarker = false;
    TGuiStartup startup(options);
    // args.value(1) is empty when no argument was given, which leads to the usage text and exit
    // code 1.
    if (args.value(1) == u"place")
        return RunPlace(app, args.size() > 2 ? args[2].toInt() : 30);
    std::fputs("usage: qn_uilook place [seconds]\n", stderr);
    return 1;
}
