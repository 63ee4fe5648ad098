#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qn {

// The items of the mandant list: every line of the installed mandants.
QStringList MandantItems(const QString& allMandants);
// Which items are ticked: those equal to a line of the respected mandants.
QList<bool> MandantTicks(const QStringList& items, const QString& respected);
// The respected mandants of the ticked items, lines joined by CR LF.
QString RespectedMandants(const QStringList& items, const QList<bool>& ticks);

// The "Info" box text: when the caller names were last rebuilt. linehub's text holds
// "<br>" markers; everything else in it is shown as text.
QString LastUpdateBoxText(const QString& lastUpdate);

} // namespace qn
