/*
 * Strips accelerator marks from menu captions. HasAccelerator decides whether a caption has a mark
 * at all, and only then does StripMenuAccelerator walk the caption, using EntityLength to keep
 * HTML entities whole.
 */
#include "uikit/menus/menuaccelerator.h"

namespace qn {
namespace {

bool HasAccelerator(const QString& caption)
{
    const qsizetype first = caption.indexOf(u'&');
    // For "Zeile&" the "&" is the last character. For "Bearbeite&n" it is at index 9 of 11, which
    // is not before 9, so neither caption counts as having an accelerator.
    return first >= 0 && first + 1 < caption.size() && caption[first + 1] != u' ' && first < caption.size() - 2;
}

// Length of the entity at the position ("&amp;" is 5), 0 when none starts there.
qsizetype EntityLength(const QString& text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < text.size() && (hex ? isxdigit(text[i].unicode()) : text[i].isDigit()))
            ++i;
        if (i == digits)
            return 0;
    } else {
        const qsizetype letters = i;
        while (i < text.size() && text[i].unicode() < 128 && text[i].isLetterOrNumber())
            ++i;
        // A named entity must start with a letter and may hold only ASCII letters and digits.
        if (i == letters || !text[letters].isLetter())
            return 0;
    }
    // Only a closing ";" makes an entity: "&amp;" at 0 gives 5, while "&nix" gives 0.
    return i < text.size() && text[i] == u';' ? i - at + 1 : 0;
}

} // namespace

QString StripMenuAccelerator(const QString& caption)
{
    if (!HasAccelerator(caption))
        return caption;
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            out += caption[i];
            continue;
        }
        if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            out += u'&';
            ++i;
            continue;
        }
        // An entity is copied whole and the index moves past it. A lone "&" that starts no entity
        // is dropped, because nothing is appended for it.
        if (const qsizetype entity = EntityLength(caption, i)) {
            out += QStringView(caption).mid(i, entity);
            i += entity - 1;
        }
    }
    return out;
}

} // namespace qn
