// Helper program of the X desktop tests: a window titled "Ablage" that takes text dropped on
// it, as another program would, and prints "DROPPED [<text>]" for each drop (UTF-8), the text
// read in the drop as a target reads it. Prints "SHOWN" once the window is on the screen and
// "MOVED" for each position of a drag over it that it accepted.
//   qn_droptarget
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

class TDropTarget : public QWidget {
public:
    TDropTarget()
    {
        setWindowTitle(QStringLiteral("Ablage"));
        setAcceptDrops(true);
        resize(360, 240);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->acceptProposedAction();
        say(QStringLiteral("MOVED"));
    }
    void dropEvent(QDropEvent* event) override
    {
        say(QStringLiteral("DROPPED [%1]").arg(event->mimeData()->text()));
        event->acceptProposedAction();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        QTimer::singleShot(0, this, [] { say(QStringLiteral("SHOWN")); });
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TDropTarget target;
    target.show();
    return QApplication::exec();
}
