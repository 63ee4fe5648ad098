/*
 * Loads and saves a form's size, position, monitor and splitter sizes in the "MODE" section of the
 * user-mode ini. The public functions settle the key name, then hand a lambda to LockedRead or
 * LockedWrite. Those open the ini, run the lambda and, for writes, call UpdateFile; an exception
 * is logged and becomes the Add0 default or false. LoadGeometry sizes the form first, then places
 * it, then keeps it on its monitor. The placement variants also read the stored monitor, holding a
 * TPreferredMonitorScope around LoadGeometry, and apply the splitters after it.
 */
#include "uikit/windows/formgeometry.h"

#include "foundation/files/folders.h"
#include "foundation/ini/usermode.h"
#include "uikit/screens/formplacement.h"
#include "uikit/screens/monitorplacement.h"
#include "uikit/screens/preferredmonitor.h"

#include <QLoggingCategory>
#include <QSplitter>
#include <QWidget>

namespace qn {

namespace {

Q_LOGGING_CATEGORY(lcGeometry, "qn.uikit.geometry")

const QString kSection = QStringLiteral("MODE");
// The edge a maximised window loses on each side, counted twice per edge.
constexpr int kMaximisedShrink = 4 * 2;
// Pixels added to both stored coordinates when a save asks for the offset.
constexpr int kOffset = 50;

// An empty name falls back to the object name, so a form named "Box" gets keys such as
// "Box.Width".
QString KeyName(const QWidget* form, const QString& name)
{
    return name.isEmpty() ? form->objectName() : name;
}

// The work area a stored size must fit: the preferred monitor's, else the one nearest the
// form.
QRect TargetWorkArea(const QWidget* form, const TMonitorLayout& layout)
{
    int target = GetPreferredMonitor();
    if (!IsValidMonitorIndex(target, int(layout.size())))
        target = MonitorNearestRect(layout, ScreenRectOf(form));
    // A negative index means no monitor was found; the empty rectangle has width 0, which
    // StoredExtent reads as no bound from the work area.
    return target < 0 ? QRect() : layout[target].workArea;
}

// A stored value of 0 or less counts as missing and the current extent is used. A positive minimum
// raises it and a maximum below QWIDGETSIZE_MAX lowers it; the work area caps it last, so it wins
// over the minimum. Example: stored 2000000, current 200, no limits, available 1920 gives 1920.
int StoredExtent(int stored, int current, int minimum, int maximum, int available)
{
    int value = stored > 0 ? stored : current;
    if (minimum > 0 && value < minimum)
        value = minimum;
    else if (maximum < QWIDGETSIZE_MAX && value > maximum)
        value = maximum;
    if (available > 0)
        value = std::min(value, available);
    return value;
}

QPoint DefaultPosition(int placement, const QSize& size, const TMonitorLayout& layout)
{
    if (layout.isEmpty())
        return {};
    // Default positions always use the first monitor's work area. For a 1920x1040 area and a
    // 400x200 form, centred gives 960-200, 520-100, that is 760, 420.
    const QRect work = layout.front().workArea;
    const int right = work.left() + work.width();
    const int bottom = work.top() + work.height();
    switch (placement) {
    case kPlaceCentred: return {right / 2 - size.width() / 2, bottom / 2 - size.height() / 2};
    case kPlaceTopLeft: return work.topLeft();
    case kPlaceTopRight: return {right - size.width(), work.top()};
    case kPlaceBottomRight: return {right - size.width(), bottom - size.height()};
    // An unknown placement such as 9 puts the form at 0, 0.
    default: return {};
    }
}

// Only named splitters are kept, because the splitter's name is part of its key.
QList<QSplitter*> NamedSplitters(QWidget* form)
{
    QList<QSplitter*> splitters;
    for (QSplitter* splitter : form->findChildren<QSplitter*>()) {
        if (!splitter->objectName().isEmpty())
            splitters.append(splitter);
    }
    return splitters;
}

QString SplitterKey(const QString& name, const QSplitter* splitter)
{
    return name + u'.' + splitter->objectName();
}

void LoadSplitters(TFastIniFile& ini, QWidget* form, const QString& name)
{
    // The value is a comma list of name.splitter=size. A missing key yields one empty entry, which
    // matches no splitter.
    const QStringList entries = ini.ReadString(kSection, name + QStringLiteral(".Splitters"), {}).split(u',');
    for (QSplitter* splitter : NamedSplitters(form)) {
        // The trailing '=' keeps "S.Split1" from matching an entry for "S.Split10".
        const QString key = SplitterKey(name, splitter) + u'=';
        for (const QString& entry : entries) {
            if (!entry.startsWith(key))
                continue;
            bool ok = false;
            const int size = entry.mid(key.size()).toInt(&ok);
            QList<int> sizes = splitter->sizes();
            // Only the first two panes change. The first takes the stored size and the second the
            // rest of their old sum, so 150, 450 with 220 stored becomes 220, 380. A size above
            // the sum leaves the second at 0. When the same key appears twice, the last entry
            // wins.
            if (ok && size >= 0 && sizes.size() >= 2) {
                const int total = sizes[0] + sizes[1];
                sizes[0] = size;
                sizes[1] = std::max(0, total - size);
                splitter->setSizes(sizes);
            }
        }
    }
}

void SaveSplitters(TFastIniFile& ini, QWidget* form, const QString& name)
{
    QStringList entries;
    for (QSplitter* splitter : NamedSplitters(form)) {
        // Splitters hidden within the form are skipped. When no entry remains, the key is not
        // written and any earlier value stays.
        if (splitter->isVisibleTo(form) && !splitter->sizes().isEmpty())
            entries.append(SplitterKey(name, splitter) + u'=' + QString::number(splitter->sizes().front()));
    }
    if (!entries.isEmpty())
        ini.WriteString(kSection, name + QStringLiteral(".Splitters"), entries.join(u','));
}

int LoadGeometry(TFastIniFile& ini, QWidget* form, const QString& name, int add0Default, int placement,
    const TMonitorLayout& layout)
{
    const QRect work = TargetWorkArea(form, layout);
    const int width = StoredExtent(ini.ReadInteger(kSection, name + QStringLiteral(".Width"), 0), form->width(),
        form->minimumWidth(), form->maximumWidth(), work.width());
    const int height = StoredExtent(ini.ReadInteger(kSection, name + QStringLiteral(".Height"), 0), form->height(),
        form->minimumHeight(), form->maximumHeight(), work.height());
    // The form is resized before it is placed, so the default positions use the new size.
    form->resize(width, height);
    if (placement != kPlaceSizeOnly) {
        const QPoint fallback = DefaultPosition(placement, QSize(width, height), layout);
        // Left and Top each fall back on their own to the default placement point.
        form->move(ini.ReadInteger(kSection, name + QStringLiteral(".Left"), fallback.x()),
            ini.ReadInteger(kSection, name + QStringLiteral(".Top"), fallback.y()));
    }
    const int add0 = ini.ReadInteger(kSection, name + QStringLiteral(".Add0"), add0Default);
    KeepFormOnMonitor(form, false, layout);
    return add0;
}

void SaveGeometry(TFastIniFile& ini, QWidget* form, const QString& name, int add0, bool offset,
    const TMonitorLayout& layout)
{
    const bool maximised = form->isMaximized();
    // A maximised form stores 8 pixels less, so a 600-wide maximised form stores 592.
    const int shrink = maximised ? kMaximisedShrink : 0;
    ini.WriteInteger(kSection, name + QStringLiteral(".Width"), form->width() - shrink);
    ini.WriteInteger(kSection, name + QStringLiteral(".Height"), form->height() - shrink);
    QPoint position = form->pos();
    // The offset takes precedence: a maximised form saved with the offset stores its position plus
    // 50 rather than 0, 0.
    if (offset)
        position += QPoint(kOffset, kOffset);
    else if (maximised)
        position = {};
    // The coordinate is stored relative to its monitor; in the tests, left 2020 on the second
    // monitor becomes 100. The true argument marks the horizontal axis.
    ini.WriteInteger(kSection, name + QStringLiteral(".Left"), MonitorRelativeCoordinate(form, position.x(), true, layout));
    ini.WriteInteger(kSection, name + QStringLiteral(".Top"), MonitorRelativeCoordinate(form, position.y(), false, layout));
    // Add0 -1 leaves any Add0 already stored untouched.
    if (add0 != -1)
        ini.WriteInteger(kSection, name + QStringLiteral(".Add0"), add0);
}

template <typename Write>
bool LockedWrite(const QString& folder, const QString& name, Write write)
{
    try {
        // Only saves create the folder; a read of a missing folder reaches OpenUserModeIni as it
        // is.
        if (!folder.isEmpty())
            ForceFolder(folder);
        const auto ini = OpenUserModeIni(folder);
        write(*ini);
        // Nothing reaches the file unless every write ran without throwing.
        ini->UpdateFile();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcGeometry) << "geometry of" << name << "not saved:" << e.what();
        return false;
    }
}

template <typename Reader>
int LockedRead(const QString& folder, const QString& name, int add0Default, Reader read)
{
    try {
        const auto ini = OpenUserModeIni(folder);
        return read(*ini);
    } catch (const std::exception& e) {
        qCWarning(lcGeometry) << "geometry of" << name << "not read:" << e.what();
        // On failure the caller gets the default, as if nothing had been stored.
        return add0Default;
    }
}

} // namespace

int LoadFormGeometry(QWidget* form, const QString& folder, const QString& name, int add0Default, int placement,
    const TMonitorLayout& layout)
{
    const QString key = KeyName(form, name);
    return LockedRead(folder, key, add0Default,
        [&](TFastIniFile& ini) { return LoadGeometry(ini, form, key, add0Default, placement, layout); });
}

int LoadFormPlacement(QWidget* form, const QString& folder, const QString& name, int add0Default, int placement,
    const TMonitorLayout& layout)
{
    // With an empty name only size and position are loaded; the monitor and splitters are not
    // read.
    if (name.isEmpty())
        return LoadFormGeometry(form, folder, name, add0Default, placement, layout);
    return LockedRead(folder, name, add0Default, [&](TFastIniFile& ini) {
        const int monitor = ini.ReadInteger(kSection, name + QStringLiteral(".MontorNum"), 0);
        std::optional<TPreferredMonitorScope> preferred;
        // A stored index that does not exist in the current layout, negative or too large,
        // installs no scope.
        if (IsValidMonitorIndex(monitor, int(layout.size())))
            preferred.emplace(monitor);
        const int add0 = LoadGeometry(ini, form, name, add0Default, placement, layout);
        // The scope ends before the splitters are applied, so it covers only LoadGeometry.
        preferred.reset();
        LoadSplitters(ini, form, name);
        return add0;
    });
}

bool SaveFormGeometry(QWidget* form, const QString& folder, const QString& name, int add0, bool offset,
    const TMonitorLayout& layout)
{
    const QString key = KeyName(form, name);
    return LockedWrite(folder, key, [&](TFastIniFile& ini) { SaveGeometry(ini, form, key, add0, offset, layout); });
}

bool SaveFormPlacement(QWidget* form, const QString& folder, const QString& name, int add0, bool offset,
    const TMonitorLayout& layout)
{
    const QString key = KeyName(form, name);
    return LockedWrite(folder, key, [&](TFastIniFile& ini) {
        ini.WriteInteger(kSection, key + QStringLiteral(".MontorNum"), MonitorIndexOf(form, layout));
        SaveGeometry(ini, form, key, add0, offset, layout);
        SaveSplitters(ini, form, key);
    });
}

} // namespace qn
