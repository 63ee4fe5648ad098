// Helper program of the X desktop tests: a frameless window, started with the GUI start-up of
// the suite's programs, that moves itself to a given point while it is shown (before the X
// window is mapped), as the suite's forms do at the cursor.
//   qn_placedform <x> <y>
// Answers each "where" on stdin with "AT <x> <y> <width> <height>": the screen point to which
// Qt maps the window's corner (as for every popup placed from the window) and the size Qt
// has for it. Ends when stdin closes.
//   qn_placedform centred <width> <height>
// A dialog of that size, with its buttons at the bottom, that opens centred through the form
// set-up, as the suite's dialogs do.
//   qn_placedform box
// A message box, which fixes its size only while it shows.
//   qn_placedform panel <height>
// A desktop panel of that height along the top of the whole screen, which keeps that strip
// from the other windows, as a task bar does.
#include "uikit/app/guistartup.h"
#include "uikit/forms/formsetup.h"
#include "uikit/screens/formplacement.h"
#include "uikit/screens/x11property.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QFile>
#include <QSocketNotifier>
#include <QScreen>
#include <QWidget>

#include <array>
#include <cstdio>

namespace {

class TPlacedForm : public QWidget {
public:
    explicit TPlacedForm(const QPoint& place)
        : QWidget(nullptr, Qt::FramelessWindowHint)
        , m_place(place)
    {
        setWindowTitle(QStringLiteral("Platzierte Form"));
        resize(300, 200);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        move(m_place);
    }

private:
    QPoint m_place;
};

// A dock window with its strut, set before the window manager sees it.
int RunPanel(int height)
{
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    panel.setWindowTitle(QStringLiteral("Leiste"));
    panel.setStyleSheet(QStringLiteral("background: #204a87;"));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    panel.setGeometry(desktop.left(), desktop.top(), desktop.width(), height);
    xcb_connection_t* connection = qn::X11Connection();
    if (connection == nullptr)
        return 3;
    const auto window = xcb_window_t(panel.winId());
    const xcb_atom_t dock = qn::X11Atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, qn::X11Atom(connection, "_NET_WM_WINDOW_TYPE"),
        XCB_ATOM_ATOM, 32, 1, &dock);
    const std::array<quint32, 12> strut {0, 0, quint32(height), 0, 0, 0, 0, 0, 0, quint32(desktop.width() - 1), 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, qn::X11Atom(connection, "_NET_WM_STRUT_PARTIAL"),
        XCB_ATOM_CARDINAL, 32, uint32_t(strut.size()), strut.data());
    xcb_flush(connection);
    panel.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 4)
        return 2;
    qn::TGuiStartup startup({ .carryMarker = false });
    if (arguments[1] == QLatin1StringView("box")) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Meldung"), QStringLiteral("Ein Fehler ist aufgetreten."));
        box.show();
        return QApplication::exec();
    }
    if (arguments.size() == 2)
        return 2;
    if (arguments[1] == QLatin1StringView("panel"))
        return RunPanel(arguments[2].toInt());
    if (arguments[1] == QLatin1StringView("centred")) {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Mittige Form"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addStretch();
        layout->addWidget(buttons);
        dialog.resize(arguments[2].toInt(), arguments[3].toInt());
        qn::SetScreenCentred(&dialog, true);
        qn::ApplyFormSetup(&dialog, 1);
        dialog.show();
        return QApplication::exec();
    }
    TPlacedForm form(QPoint(arguments[1].toInt(), arguments[2].toInt()));
    form.show();

    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QSocketNotifier lines(0, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, [&] {
        const QByteArray line = input.readLine();
        if (line.isEmpty()) {
            QApplication::quit();
            return;
        }
        if (line.trimmed() != "where")
            return;
        const QPoint corner = form.mapToGlobal(QPoint(0, 0));
        std::printf("AT %d %d %d %d\n", corner.x(), corner.y(), form.width(), form.height());
        std::fflush(stdout);
    });
    return QApplication::exec();
}
