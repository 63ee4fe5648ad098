/*
 * Splits mini-HTML text into tokens: runs of text, and tags from "<" up to the next ">". Each tag
 * is classified by its first one or two letters after "<" or "</", and unrecognised tags become
 * Skip. ParseMiniHtml first prepares the text by the ampersand rule, then records each token as an
 * offset and length into markup.text, which tokenText slices back out.
 */
#include "uikit/minihtml/minihtmlmarkup.h"

namespace qn {

namespace {

char16_t upperAt(QStringView tag, qsizetype index)
{
    // Past the end this gives NUL, so short tags fall through to the default cases.
    return index < tag.size() ? tag[index].toUpper().unicode() : u'\0';
}

THtmlTagKind classifyEndTag(QStringView tag)
{
    // For example, "</B>" ends bold, and any other "</B…" such as "</BLINK>" ends blink. "</U>"
    // ends underline and any other "</U…" ends a list. "</SH…" ends shadow, "</SU…" (SUB or SUP)
    // ends scripts, and other "</S…" ends strike.
    const char16_t next = upperAt(tag, 3);
    switch (upperAt(tag, 2)) {
    case u'B': return next == u'>' ? THtmlTagKind::BoldEnd : THtmlTagKind::BlinkEnd;
    case u'I': return THtmlTagKind::ItalicEnd;
    case u'U': return next == u'>' ? THtmlTagKind::UnderlineEnd : THtmlTagKind::ListEnd;
    case u'L': return THtmlTagKind::ListItemEnd;
    case u'S':
        if (next == u'H')
            return THtmlTagKind::ShadowEnd;
        return next == u'U' ? THtmlTagKind::ScriptEnd : THtmlTagKind::StrikeEnd;
    case u'H': return THtmlTagKind::HighlightEnd;
    case u'E': return THtmlTagKind::ErrorEnd;
    case u'Z': return THtmlTagKind::HiddenEnd;
    case u'R': return THtmlTagKind::RotateEnd;
    case u'F': return THtmlTagKind::FontEnd;
    case u'A': return THtmlTagKind::AnchorEnd;
    case u'P': return THtmlTagKind::ParagraphEnd;
    default: return THtmlTagKind::Skip;
    }
}

THtmlTagKind classifyStartTag(QStringView tag)
{
    // For example, "<BR>" is a line break, "<BO…" a body, "<IN…" an indent and "<IM…" an image.
    // "<HI…" is highlight and "<HR…" a rule. Only the exact prefixes "<SUB>" and "<SUP>" give
    // scripts.
    const char16_t next = upperAt(tag, 2);
    switch (upperAt(tag, 1)) {
    case u'B':
        switch (next) {
        case u'>': return THtmlTagKind::Bold;
        case u'L': return THtmlTagKind::Blink;
        case u'R': return THtmlTagKind::LineBreak;
        case u'O': return THtmlTagKind::Body;
        default: return THtmlTagKind::Skip;
        }
    case u'I':
        switch (next) {
        case u'>': return THtmlTagKind::Italic;
        case u'N': return THtmlTagKind::Indent;
        case u'M': return THtmlTagKind::Image;
        default: return THtmlTagKind::Skip;
        }
    case u'U': return next == u'>' ? THtmlTagKind::Underline : THtmlTagKind::List;
    case u'L': return THtmlTagKind::ListItem;
    case u'S':
        if (next == u'>')
            return THtmlTagKind::Strike;
        if (next == u'H')
            return THtmlTagKind::Shadow;
        if (tag.startsWith(u"<SUB>", Qt::CaseInsensitive))
            return THtmlTagKind::Subscript;
        if (tag.startsWith(u"<SUP>", Qt::CaseInsensitive))
            return THtmlTagKind::Superscript;
        return THtmlTagKind::Skip;
    case u'H':
        if (next == u'I')
            return THtmlTagKind::Highlight;
        return next == u'R' ? THtmlTagKind::Rule : THtmlTagKind::Skip;
    case u'E': return THtmlTagKind::Error;
    case u'Z': return THtmlTagKind::Hidden;
    case u'R': return THtmlTagKind::Rotate;
    case u'F': return THtmlTagKind::Font;
    case u'A': return THtmlTagKind::Anchor;
    case u'P': return THtmlTagKind::Paragraph;
    default: return THtmlTagKind::Skip;
    }
}

} // namespace

THtmlTagKind ClassifyTag(QStringView tag)
{
    // Text shorter than 3 characters or not opening with "<" is skipped. "</>" has only 3
    // characters, so it takes the start-tag path, where "/" gives Skip.
    if (tag.size() < 3 || tag[0] != u'<')
        return THtmlTagKind::Skip;
    if (tag[1] == u'/' && tag.size() >= 4)
        return classifyEndTag(tag);
    return classifyStartTag(tag);
}

THtmlMarkup ParseMiniHtml(const QString& text, TAmpersandRule rule)
{
    THtmlMarkup markup;
    markup.text = PrepareHtmlText(text, rule);
    const QStringView all(markup.text);
    const qsizetype size = all.size();
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype open = all.indexOf(u'<', pos);
        const qsizetype textEnd = open < 0 ? size : open;
        if (textEnd > pos)
            markup.tokens.push_back({pos, textEnd - pos, THtmlTagKind::Text});
        // A "<" with fewer than three characters after it and including it is dropped along with
        // the rest. Text ending in "a<b" yields only the text "a".
        if (open < 0 || size - open < 3)
            break;
        const qsizetype close = all.indexOf(u'>', open);
        // A tag with no closing ">" runs to the end of the text.
        const qsizetype tagEnd = close < 0 ? size : close + 1;
        THtmlToken tag{open, tagEnd - open, THtmlTagKind::Skip};
        if (close >= 0) {
            tag.kind = ClassifyTag(markup.tokenText(tag));
        } else {
            // A tag cut off by the end of the text counts as if its name were closed.
            QStringView name = markup.tokenText(tag);
            // The name is cut at the first blank and closed with ">". An unclosed "<B" becomes
            // "<B>" and classifies as bold; without the added ">" its second letter would read as
            // NUL and give Skip.
            const qsizetype blank = name.indexOf(u' ');
            if (blank >= 0)
                name = name.first(blank);
            tag.kind = ClassifyTag(QString(name.toString() + u'>'));
        }
        markup.tokens.push_back(tag);
        pos = tagEnd;
    }
    return markup;
}

} // namespace qn
