#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace qn::test {

// A system tray on a test desktop, speaking the XEmbed tray protocol as the desktops' trays
// do: it owns the screen's tray selection, sits as a dock along the bottom right of the screen
// (the window manager ends the work area above it) and embeds the icons that programs dock
// with it, each after the delay set when it asked: a tray that embeds late. It works on the
// test's event loop.
class XTestTray : public QObject {
public:
    explicit XTestTray(const QString& display);
    ~XTestTray() override;
    XTestTray(const XTestTray&) = delete;
    XTestTray& operator=(const XTestTray&) = delete;

    // Takes the selection and shows the tray; false when either fails.
    bool Start();
    // Icons that ask from now on are embedded this many milliseconds later; -1: never.
    void SetEmbedDelay(int ms) { m_delayMs = ms; }
    // The screen places of the icons embedded now (an icon whose program ended is gone).
    QList<QRect> IconPlaces();

private:
    bool MapTray();
    void ReadEvents();
    void Embed(quint32 icon);
    QRect ScreenPlace(quint32 window) const;

    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_tray = 0;
    std::map<quint32, quint32> m_atoms; // by an index of kAtomNames
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_poll; // events already read while waiting for a reply do not wake the notifier
    int m_delayMs = 0;
    std::map<quint32, int> m_icons; // embedded icon window -> its slot
    int m_nextSlot = 0;
};

} // namespace qn::test
