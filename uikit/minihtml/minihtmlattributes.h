#pragma once

#include "uikit/colors.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace qn {

// Numbers in tags are capped here so that a crafted size, indent or picture size cannot push
// coordinates past the integer range or ask for giant fonts and pictures.
inline constexpr int MaxTagNumber = 100000;

enum class THtmlAlign : quint8 { Left, Right, Center };
enum class TImageTextAlign : quint8 { Bottom, Top, Middle };

struct TFontTagAttributes {
    QString face;
    std::optional<TColor> color;
    std::optional<TColor> bgColor;
    std::optional<int> pointSize; // 0 keeps the base size
};

struct TParagraphTagAttributes {
    std::optional<THtmlAlign> align;
    std::optional<int> indent;
    std::optional<TColor> bgColor;
    std::optional<TColor> bgColorTo;
};

struct TBodyTagAttributes {
    QString background;
    std::optional<TColor> bgColor;
};

struct TImageTagAttributes {
    QString source;
    QString alternative; // upper-cased: the hover picture
    int width = 0;
    int height = 0;
    TImageTextAlign align = TImageTextAlign::Bottom;
};

// The text between the first double quote after the attribute name (upper-case ASCII, found in
// any case) and the next double quote; empty when the name is missing or no quote follows it.
QStringView TagAttributeValue(QStringView tag, QStringView name);

// Decimal digits after leading blanks, up to the first other character; empty reads as 0.
int ReadTagNumber(QStringView value);

// "#RRGGBB" or a colour name; unknown names give black, an empty value no change.
std::optional<TColor> ParseMarkupColor(QStringView value);

QString AnchorTarget(QStringView tag);
std::optional<int> IndentTagPosition(QStringView tag);
int RotateTagAngle(QStringView tag);
TFontTagAttributes ReadFontTag(QStringView tag);
TParagraphTagAttributes ReadParagraphTag(QStringView tag);
TBodyTagAttributes ReadBodyTag(QStringView tag);
TImageTagAttributes ReadImageTag(QStringView tag);

} // namespace qn
