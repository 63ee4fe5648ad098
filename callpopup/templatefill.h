#pragma once

#include "callpopup/notifyitem.h"

#include <QString>

namespace qn {

class TMessageRows;

// The text without "<", ">" and double quotes.
QString StripTagChars(const QString& text);

// The five tag values of one message row, each stripped of tag characters and escaped for
// mini-HTML: account, sender, subject and name (joined by a line break), "hh:nn" and "d.mmm"
// of DATE (empty when DATE is not above 0). A field the row lacks reads empty.
std::array<QString, kTemplateTagCount> RowTagValues(const TMessageRows& rows, int row);

// The template with every tag (any letter case) replaced by its value, in one pass, so a
// value that holds a tag stays text.
QString FillTemplate(const QString& templ, const std::array<QString, kTemplateTagCount>& values);

} // namespace qn
