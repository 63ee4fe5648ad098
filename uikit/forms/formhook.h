#pragma once

#include "foundation/files/stringlist.h"
#include "uikit/forms/scalelevels.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace qn {

// Scales the program's bordered forms by the levels of its scale file
// "<program file name>_Scaled.txt" in the look folder (lines "<form class>=<level>"). The
// file is made empty when it is missing and never written otherwise: its lines are the
// user's. The GUI start-up owns the one hook; FormScalePercent asks it.
class TFormHook {
public:
    using TDpiReader = std::function<double(const QWidget* form)>;

    // Without a program name the running program's file name is used; without a dpi reader
    // the form's screen is asked (logical dpi times device pixel ratio).
    explicit TFormHook(QString programName = {}, TDpiReader dpi = {});
    ~TFormHook();
    TFormHook(const TFormHook&) = delete;
    TFormHook& operator=(const TFormHook&) = delete;

    static TFormHook* Instance();

    QString ScaleFileName() const;
    // The level of the form class in the scale file (case ignored), 0 when unknown or bad.
    int GetScaleLevel(const QString& className);
    // Scales the form once (level 0 on a screen above 96 dpi), sends it the scale event, and
    // sets its menus' font size. A form is hooked again after it was destroyed.
    void HookForm(QWidget* form);
    bool IsHooked(const QWidget* form) const;
    // 100, 120 or 140 for a hooked form; 100 otherwise.
    int ScalePercent(const QWidget* form) const;

private:
    void LoadScaleFile();

    QString m_programName;
    TDpiReader m_dpi;
    bool m_loaded = false;
    TStringList m_scaleList;
    QHash<const QWidget*, int> m_percents;
    // Receives the hooked forms' destruction; goes with the hook.
    QObject m_forms;
};

// The scale percent of the form by the program's hook (100 without one).
int FormScalePercent(const QWidget* form);

} // namespace qn
