#include "phonedesk/droptext.h"

#include <QMimeData>

namespace qn {

QString DropTextForNumberField(const QMimeData& data)
{
    QString text = data.text();
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace qn
