/*
 * Turns the stored or typed hide time into seconds and drives the notifier's countdown and fade.
 * Restart arms a countdown of m_seconds ticks, which only advance while the cursor is away from
 * its show-time position. CountdownTick starts the fade timer once the remaining time falls below
 * zero. FadeStep then shows one alpha step per call until the window is hidden and cleared. All
 * window effects go through the TWindowSide callbacks and the cursor through TCursorReader, so the
 * class touches no widget itself.
 */
#include "callpopup/autohide.h"

#include "foundation/text/floatformat.h"
#include "foundation/ini/usermode.h"

#include <cstdlib>

namespace qn {

namespace {
const QString kAutoHideKey = QStringLiteral("TQNNotifier.AutoHide");
constexpr int kFallbackSeconds = 30;
constexpr int kMaxSeconds = 3600;
constexpr int kFadeSeconds = 12;
} // namespace

int AutoHideSecondsFrom(qint64 value)
{
    // Negative values and values above 3600 both fall back to 30; 0 stays 0, which keeps the
    // window.
    return value < 0 || value > kMaxSeconds ? kFallbackSeconds : int(value);
}

int AutoHideSecondsFromText(const QString& text)
{
    bool ok = false;
    // " 45 " gives 45. Text that is no number, or that overflows qint64, fails ok and gives 30.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? AutoHideSecondsFrom(value) : kFallbackSeconds;
}

int ReadAutoHideSeconds(const QString& folder)
{
    return AutoHideSecondsFrom(ReadUserModeInteger(kAutoHideKey, 0, folder));
}

bool WriteAutoHideSeconds(int seconds, const QString& folder)
{
    return WriteUserModeInteger(kAutoHideKey, seconds, folder);
}

QString FadeTitle(int alpha)
{
    // Alpha scales to the seconds left of the 12-second fade: 200 gives 12 and 100 gives 6. The
    // "#" format rounds, so 0.48 (alpha 8) prints no digits.
    const double seconds = double(alpha) * kFadeSeconds / TNotifierAutoHide::kFullAlpha;
    return QStringLiteral("Noch ") + FormatFloat(QStringLiteral("#"), seconds) + QStringLiteral(" Sek.");
}

TNotifierAutoHide::TNotifierAutoHide(TWindowSide window, TCursorReader cursor, QObject* parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_cursor(std::move(cursor))
{
    m_tick.setInterval(kTickMs);
    m_fade.setInterval(kFadeStepMs);
    connect(&m_tick, &QTimer::timeout, this, &TNotifierAutoHide::CountdownTick);
    connect(&m_fade, &QTimer::timeout, this, &TNotifierAutoHide::FadeStep);
}

void TNotifierAutoHide::SetAlpha(int alpha)
{
    m_alpha = alpha;
    m_window.setAlpha(alpha);
}

void TNotifierAutoHide::Restart()
{
    m_fade.stop();
    SetAlpha(kFullAlpha);
    // The show-time cursor is the reference for movement; if it cannot be read, the first tick
    // that reads one takes its place.
    m_showCursor = m_cursor();
    // The time is kept in milliseconds: 30 seconds give 30000.
    m_remainingMs = m_seconds * kTickMs;
    m_window.setTitle(QStringLiteral("Meldungen"));
    if (m_seconds != 0)
        m_tick.start();
    else
        m_tick.stop();
}

void TNotifierAutoHide::Stop()
{
    m_tick.stop();
    // Only an interrupted fade leaves the alpha below full.
    if (m_fade.isActive()) {
        m_fade.stop();
        SetAlpha(kFullAlpha);
    }
    m_window.setTitle(QStringLiteral("Meldungen"));
}

void TNotifierAutoHide::MouseMovedOverList()
{
    if (m_fade.isActive())
        Restart();
}

void TNotifierAutoHide::TitlePressed()
{
    if (m_fade.isActive())
        Restart();
    else
        m_tick.stop();
}

void TNotifierAutoHide::CountdownTick()
{
    if (m_seconds == 0 || !m_window.visible())
        return;
    const std::optional<QPoint> now = m_cursor();
    if (!m_showCursor)
        m_showCursor = now;
    // Only a move of more than 10 px in x or y counts: (110, 90) from (100, 100) does not, (100,
    // 111) does.
    if (now && m_showCursor
        && (std::abs(now->x() - m_showCursor->x()) > kCursorSlack || std::abs(now->y() - m_showCursor->y()) > kCursorSlack))
        m_remainingMs -= kTickMs;
    // The fade starts only below zero, so 30 seconds take 31 counted ticks: the 30th reaches 0,
    // the 31st gives -1000.
    if (m_remainingMs >= 0)
        return;
    m_tick.stop();
    m_fadeAlpha = kFullAlpha;
    m_fade.start();
}

void TNotifierAutoHide::FadeStep()
{
    // Calls after the fade has ended do nothing.
    if (!m_fade.isActive())
        return;
    SetAlpha(m_fadeAlpha);
    m_window.setTitle(FadeTitle(m_fadeAlpha));
    // The alpha shown runs from 200 down to 1. After 1 the decrement gives 0, so the window hides
    // on the 200th step.
    if (--m_fadeAlpha >= 1)
        return;
    m_fade.stop();
    m_window.hideAndClear();
}

} // namespace qn
