#pragma once

#include "uikit/widgets/htmllabel.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace qn::test {

// The visible labels of a form whose text does not fit their rectangle (name and text), as
// the user would find them cut: a rich-text label shorter than its text at its width or
// narrower than its longest word, a plain label narrower or lower than its text.
inline QStringList CutLabels(const QWidget& form)
{
    QStringList cut;
    for (const THtmlLabel* label : form.findChildren<THtmlLabel*>()) {
        if (!label->isVisibleTo(&form) || label->HTMLText().isEmpty())
            continue;
        const THtmlDrawResult text = label->MeasureText(label->width());
        // A word longer than the label's width runs out at its right edge.
        if (text.sizeY > label->height() || text.sizeX > label->width())
            cut.append(label->objectName() + u": " + label->HTMLText() + u" (" + QString::number(text.sizeY)
                + u" px in " + QString::number(label->height()) + u", " + QString::number(text.sizeX) + u" in "
                + QString::number(label->width()) + u")");
    }
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&form) || label->text().isEmpty())
            continue;
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : (label->sizeHint().width() <= label->width()
                                                  && label->sizeHint().height() <= label->height());
        if (!fits)
            cut.append(label->objectName() + u": " + label->text());
    }
    return cut;
}

} // namespace qn::test
