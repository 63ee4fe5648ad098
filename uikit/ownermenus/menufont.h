#pragma once

#include "uikit/colors.h"

#include <QFont>
#include <QObject>

namespace qn {

// A font value with change notice, as the menus, items and banners publish it to the look
// rules ("Font.Name", "Font.Size", "Font.Color"). Height is in pixels (negative: the
// character height); Size is in points at 96 pixels per inch. Style bits: 1 bold, 2 italic,
// 4 underline, 8 strike-out.
class TMenuFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)

public:
    explicit TMenuFont(QObject* parent = nullptr);

    QString Name() const { return m_name; }
    int Size() const;
    int Height() const { return m_height; }
    uint Color() const { return m_color; }
    int Style() const { return m_style; }
    void SetName(const QString& name);
    void SetSize(int points);
    void SetHeight(int height);
    void SetColor(uint color);
    void SetStyle(int style);

    // Copies every value; one change notice when something differed.
    void Assign(const TMenuFont& source);
    bool SameAs(const TMenuFont& other) const;
    QFont ToQFont() const;

Q_SIGNALS:
    void Changed();

private:
    template <typename T>
    void Set(T& field, const T& value);

    QString m_name = QStringLiteral("Tahoma");
    int m_height = -11;
    TColor m_color = clWindowText;
    int m_style = 0;
};

// The system's menu font: Tahoma, 11 pixels.
QFont SystemMenuFont();

} // namespace qn
