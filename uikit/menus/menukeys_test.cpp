/*
 * Checks the typed-letter matching of popups and bar menus against a table of cases, and the tag
 * stripper against pairs of input and expected text. Each key case names itself, says which
 * matcher to call, and gives the items, the highlighted position, the key and the expected answer.
 */
#include "uikit/menus/menukeys.h"
#include "uikit/menus/tagstripper.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

TMenuKeyItem Item(const char* caption, bool enabled = true, bool visible = true)
{
    const QString text = QString::fromUtf8(caption);
    // A caption of "-" makes the item a separator.
    return {text, enabled, visible, text == u"-"};
}

struct TKeyCase {
    const char* name;
    bool mainMenu;
    QList<TMenuKeyItem> items;
    // A value of -1 means that nothing is highlighted.
    int highlighted;
    char16_t key;
    TMenuKeyAnswer expected;
};

TEST(MenuKeys, TypedLettersMatchVisibleItemsOnly)
{
    using C = TMenuKeyCode;
    const QList<TMenuKeyItem> neu = {Item("Neu"), Item("Nachricht")};
    // Two items carry the accelerator "D", at positions 0 and 2, with "Ablage" between them to be
    // skipped.
    const QList<TMenuKeyItem> file = {Item("&Datei"), Item("Ablage"), Item("&Drucken")};
    const TKeyCase cases[] = {
        {"two matches select the first", false, neu, -1, u'n', {C::Select, 0}},
        {"two matches move on from the highlight", false, neu, 0, u'N', {C::Select, 1}},
        {"two matches start over after the last", false, neu, 1, u'n', {C::Select, 0}},
        {"one match runs it", false, {Item("Öffnen"), Item("xyz")}, -1, u'x', {C::Execute, 1}},
        {"umlauts match any case", false, {Item("Öffnen"), Item("xyz")}, -1, u'ö', {C::Execute, 0}},
        {"disabled items never match", false, {Item("Xa", false), Item("Yb")}, -1, u'x', {C::Ignore, 0}},
        {"hidden items never match", false, {Item("Kopieren", true, false), Item("Kalender")}, -1, u'k',
         {C::Execute, 1}},
        {"separators never match", false, {Item("-"), Item("Ende")}, -1, u'-', {C::Ignore, 0}},
        {"accelerator marks are not the first letter", false, {Item("&Fertig")}, -1, u'f', {C::Execute, 0}},
        {"no match", false, neu, -1, u'q', {C::Ignore, 0}},
        {"bar: accelerators cycle from the start", true, file, -1, u'd', {C::Select, 0}},
        {"bar: accelerators cycle on", true, file, 0, u'd', {C::Select, 2}},
        {"bar: accelerators cycle round", true, file, 2, u'd', {C::Select, 0}},
        {"bar: accelerator before first letter", true, {Item("Datum"), Item("&Drucken")}, -1, u'd',
         {C::Execute, 1}},
        {"bar: first letter when no accelerator", true, {Item("Neu"), Item("&Speichern")}, -1, u'n',
         {C::Execute, 0}},
        {"bar: all matches disabled close", true, {Item("&Öffnen", false)}, -1, u'Ö', {C::Close, 0}},
        {"bar: disabled first letter closes", true, {Item("Neu", false), Item("Alt")}, -1, u'n', {C::Close, 0}},
        {"bar: hidden accelerator is skipped", true, {Item("&Xa", true, false), Item("&Xb")}, -1, u'x',
         {C::Execute, 1}},
        {"bar: nothing", true, file, -1, u'z', {C::Ignore, 0}},
    };
    // Code and position are checked separately, and each failure carries the case name.
    for (const TKeyCase& c : cases) {
        const TMenuKeyAnswer answer = c.mainMenu ? MatchMainMenuKey(c.items, c.highlighted, QChar(c.key))
                                                 : MatchPopupKey(c.items, c.highlighted, QChar(c.key));
        EXPECT_EQ(int(answer.code), int(c.expected.code)) << c.name;
        EXPECT_EQ(answer.position, c.expected.position) << c.name;
    }
}

TEST(MenuKeys, StripperKeepsOnlyTextOutsideTags)
{
    // A quoted ">" in an attribute does not end the tag, and a backslash-escaped quote does not
    // end the quote. An unclosed comment or tag drops the rest of the text, and "&" is left alone.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>Neu</b>", "Neu"},
        {"ohne", "ohne"},
        {"<a href=\"x>y\">Link</a>", "Link"},
        {"<font face='a\\'>b'>T</font>", "T"},
        {"a<!-- <b>x</b> -->b", "ab"},
        {"a<!-- offen", "a"},
        {"x<offen", "x"},
        {"Grüße & <i>Küsse</i>", "Grüße & Küsse"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripHtmlTags(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
} // namespace qn
