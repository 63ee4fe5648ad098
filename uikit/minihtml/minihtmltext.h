#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace qn {

// How an ampersand is shown: with the mnemonic rule (a single "&" underlines the next
// character, "&&" shows one) or literally (menus and labels).
enum class TAmpersandRule { Mnemonic, Literal };

// Prepares a whole rich text before layout: the entities, the first "<#" and line breaks.
QString PrepareHtmlText(const QString& text, TAmpersandRule rule);

// Replaces the entities that only count inside a text piece ("&nbsp;", "&lt;", "&gt;").
void ReplacePieceEntities(QString& piece);

// Applies the mnemonic rule to a piece: "out" gets the characters to draw, "underlined" the
// positions in "out" that are drawn underlined.
void StripMnemonics(QStringView piece, QString& out, QVarLengthArray<qsizetype, 4>& underlined);

} // namespace qn
