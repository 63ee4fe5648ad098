#pragma once

#include "uikit/colors.h"

#include <QObject>
#include <QPalette>

class QWidget;

namespace qn {

// Sets a palette role of the widget to a look colour. clDefault gives the role back the
// colour the widget would inherit from its parent (or the application); clNone is ignored.
void SetLookColor(QWidget* widget, QPalette::ColorRole role, TColor color);
// The colour of the role in the stored form.
TColor LookColor(const QWidget* widget, QPalette::ColorRole role);

// The "Font" object a skinnable widget publishes to the look rules: "Name", "Size" (points)
// and "Color" of the widget's font, written straight through to the widget.
class TLookFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(uint Color READ Color WRITE SetColor)

public:
    // The text colour goes to the given palette role (WindowText, ButtonText, Text, ...). The
    // object is the widget's child unless another owner is given.
    TLookFont(QWidget* widget, QPalette::ColorRole textRole, QObject* owner = nullptr);

    QString Name() const;
    void SetName(const QString& name);
    int Size() const;
    void SetSize(int points);
    // A widget that paints its text in a colour of its own (not from the palette) overrides
    // these.
    virtual uint Color() const;
    virtual void SetColor(uint color);

private:
    QWidget* m_widget;
    QPalette::ColorRole m_textRole;
};

} // namespace qn
