#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace qn {

// The notifier's hide time in seconds: 0 keeps the window; a value above 3600, compared
// without sign (so a negative one too), becomes 30. The same rule serves the stored setting
// and the user's entry; an entry that is no number gives 30.
int AutoHideSecondsFrom(qint64 value);
int AutoHideSecondsFromText(const QString& text);
// "TQNNotifier.AutoHide" of the settings folder (empty: the current one), default 0.
int ReadAutoHideSeconds(const QString& folder = {});
bool WriteAutoHideSeconds(int seconds, const QString& folder = {});

// The title shown during the fade at the given alpha: "Noch 12 Sek." at 200, the seconds
// left of the 12-second fade, with nothing between the words once they round to 0.
QString FadeTitle(int alpha);

// The hide countdown and the fade of the notifier. Once shown, the window counts down in
// 1000 ms ticks, but only while the cursor is more than 10 px (in x or y) away from where it
// was at show time: a user away from the mouse keeps the window. When the time is up the
// window fades from alpha 200 to 1 in 60 ms steps, the title counting the seconds down, and
// is then hidden and cleared. A mouse move over the list, a press on the title or a new
// notification during the fade restores full alpha and the full time. Both run on timers;
// tests call the tick functions directly.
class TNotifierAutoHide : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kFadeStepMs = 60;
    static constexpr int kFullAlpha = 200;
    static constexpr int kCursorSlack = 10;

    // What the countdown does to its window.
    struct TWindowSide {
        std::function<bool()> visible;
        std::function<void(int alpha)> setAlpha;
        std::function<void(const QString& title)> setTitle;
        std::function<void()> hideAndClear;
    };
    using TCursorReader = std::function<std::optional<QPoint>()>;

    TNotifierAutoHide(TWindowSide window, TCursorReader cursor, QObject* parent = nullptr);

    void SetSeconds(int seconds) { m_seconds = seconds; }
    int Seconds() const { return m_seconds; }
    int RemainingMs() const { return m_remainingMs; }
    int Alpha() const { return m_alpha; }
    bool Counting() const { return m_tick.isActive(); }
    bool Fading() const { return m_fade.isActive(); }

    // At every show: full alpha and time, the cursor position of now, the plain title; a
    // running fade ends; the countdown runs when a hide time is set.
    void Restart();
    // Countdown and fade off, full alpha, plain title (on hide, and before the prompt).
    void Stop();
    // The mouse moved over the list: ends a fade (restarting the countdown).
    void MouseMovedOverList();
    // A press on the title: the countdown stops; a fade ends and the countdown restarts.
    void TitlePressed();

    void CountdownTick();
    void FadeStep();

private:
    void SetAlpha(int alpha);

    TWindowSide m_window;
    TCursorReader m_cursor;
    QTimer m_tick;
    QTimer m_fade;
    int m_seconds = 0;
    int m_remainingMs = 0;
    int m_alpha = kFullAlpha;
    int m_fadeAlpha = 0;
    std::optional<QPoint> m_showCursor;
};

} // namespace qn
