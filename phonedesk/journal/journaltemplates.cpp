/*
 * Builds the mini-HTML of a journal row by filling two font sizes and two indents into one fixed
 * template, chosen from the list's font size or fixed small for the drag image.
 */
#include "phonedesk/journal/journaltemplates.h"

namespace qn {

namespace {

QString RowTemplate(int nameSize, int numberSize, int firstIndent, int secondIndent)
{
    // Each arg call fills the lowest-numbered placeholder still left, so the four calls must stay
    // in the order of %1 to %4.
    return QStringLiteral("<FONT  color=\"#000099FF\" size=\"%1\" face=\"Tahoma\"><B>[ANAME]</FONT><BR></B>"
                          "<FONT  color=\"#000099FF\" size=\"%2\" face=\"Tahoma\"><IND x=\"%3\"><b>[MSGFROM]</b><BR>"
                          "<IMG src=\"idx:0\"  align=\"middle\"><IND x=\"%4\"><FONT color=\"#808080\">[DATE]</Font>")
        .arg(nameSize)
        .arg(numberSize)
        .arg(firstIndent)
        .arg(secondIndent);
}

} // namespace

QString JournalRowTemplate(int fontSize)
{
    // Example: font size 9 gives a name size of 10, a number size of 9 and indents of 12 and 15;
    // sizes 11 to 15 share one layout.
    switch (fontSize) {
    case 8:
        return RowTemplate(9, 8, 10, 12);
    case 9:
        return RowTemplate(10, 9, 12, 15);
    case 10:
        return RowTemplate(11, 10, 15, 18);
    default:
        return fontSize >= 11 && fontSize <= 15 ? RowTemplate(14, 10, 20, 22) : QString();
    }
}

QString JournalDragTemplate()
{
    return RowTemplate(2, 1, 20, 22);
}

} // namespace qn
