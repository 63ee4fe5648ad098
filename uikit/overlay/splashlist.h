#pragma once

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qn {

// A splash window of a program: shows status lines and closes itself a delay after it was
// told to (unless held).
class TSplashForm : public QWidget {
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    virtual void ShowLines(const QStringList& lines) = 0;

    bool closeRequest = false;
    bool hold = false;
    QPointer<QWidget> panel1;
    QPointer<QWidget> panel2;

    // Closes the splash after the delay unless it is held.
    void CloseAfter(int delayMs);
    int CloseDelay() const { return m_timer.interval(); }
    bool CloseTimerActive() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// The program's open splash windows. GUI thread only: calls from other threads are carried
// out on the GUI thread (and then return at once). No program registers a splash class by
// default, so nothing is shown and the bounds are empty.
class TSplashList {
public:
    using TFactory = std::function<TSplashForm*()>;

    static TSplashList& Instance();

    void RegisterSplashClass(TFactory factory) { m_factory = std::move(factory); }

    // Closes the open splashes and shows a new one with the lines; with a monitor key it is
    // placed on the monitor stored under it.
    void ShowSplash(const QStringList& lines, bool closeRequest, QWidget* panel1, QWidget* panel2,
                    const QString& monitorKey = {});
    void CloseAllSplashes();
    // Every splash closes after the delay.
    void SplashListNotify(int delayMs);
    // The first splash's bounds; an empty rectangle without one (GUI thread only).
    QRect GetSplashBounds() const;
    int Count() const;

private:
    // True when the call was handed to the GUI thread.
    bool PostedToGuiThread(std::function<void()> call);
    void Prune();

    TFactory m_factory;
    std::vector<QPointer<TSplashForm>> m_splashes;
};

} // namespace qn
