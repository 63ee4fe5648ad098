/*
 * Keeps the program's title in a function-local static. An empty title, whether set that way or
 * never set, falls back to the application name.
 */
#include "uikit/app/applicationtitle.h"

#include <QCoreApplication>

namespace qn {

namespace {

QString& StoredTitle()
{
    static QString title;
    return title;
}

} // namespace

void SetApplicationTitle(const QString& title)
{
    StoredTitle() = title;
}

QString ApplicationTitle()
{
    const QString& title = StoredTitle();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

} // namespace qn
