#pragma once

#include "uikit/minihtml/minihtmltext.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace qn {

// What a tag does, chosen from its first letters only. Tags that match no rule are Skip.
enum class THtmlTagKind : quint8 {
    Text, // not a tag: a run of text between tags
    Skip,
    Bold, BoldEnd, Blink, BlinkEnd, LineBreak, Body,
    Italic, ItalicEnd, Indent, Image,
    Underline, UnderlineEnd, List, ListEnd, ListItem, ListItemEnd,
    Strike, StrikeEnd, Shadow, ShadowEnd, Subscript, Superscript, ScriptEnd,
    Highlight, HighlightEnd, Rule, Error, ErrorEnd, Hidden, HiddenEnd,
    Rotate, RotateEnd, Font, FontEnd, Anchor, AnchorEnd, Paragraph, ParagraphEnd,
};

// One run of text or one tag ("<" up to and including its ">") of a prepared text.
struct THtmlToken {
    qsizetype start = 0;
    qsizetype length = 0;
    THtmlTagKind kind = THtmlTagKind::Text;
};

// A prepared text cut into tokens once, so that layout passes never scan for tags again.
// A tag without a closing ">" runs to the end of the text and is read as if its name were
// closed ("<b rest" is bold); a "<" with fewer than two characters after it is dropped.
struct THtmlMarkup {
    QString text;
    std::vector<THtmlToken> tokens;

    QStringView tokenText(const THtmlToken& token) const { return QStringView(text).mid(token.start, token.length); }
};

THtmlTagKind ClassifyTag(QStringView tag);
THtmlMarkup ParseMiniHtml(const QString& text, TAmpersandRule rule);

} // namespace qn
