/*
 * Table tests for the stored list's parsing and writing, and for the order of the dialog's
 * choices.
 */
#include "uikit/serverdialog/serverlist.h"

#include <gtest/gtest.h>

using namespace qn;

TEST(ServerList, StoredListSkipsEmptyAndUnsafeEntries)
{
    const struct {
        const char* stored;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {"srv1<>10.0.0.2<>", {u"srv1"_qs, u"10.0.0.2"_qs}},
        {"srv1<><><>srv2", {u"srv1"_qs, u"srv2"_qs}},
        {"a<b<>c>d<>ok<>", {u"ok"_qs}}, // "<" and ">" pieces of a broken entry
        {"tab\tname<> <>ok<>", {u"ok"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitStoredServers(QString::fromLatin1(c.stored)), c.entries) << c.stored;
    // "x<>y" contains "<" and ">", so it is not written.
    EXPECT_EQ(JoinStoredServers({u"srv1"_qs, u"x<>y"_qs, u"localhost"_qs}), u"srv1<>localhost<>");
}

TEST(ServerList, ChoicesStartWithLocalhostAndTheCurrentAddressOnTop)
{
    const struct {
        QStringList stored;
        const char* current;
        QStringList choices;
    } cases[] = {
        {{}, "", {u"localhost"_qs}},
        {{}, "localhost", {u"localhost"_qs}},
        {{u"localhost"_qs, u"srv1"_qs}, "srv1", {u"localhost"_qs, u"srv1"_qs}},
        {{u"srv1"_qs, u"srv1"_qs}, "neu", {u"neu"_qs, u"localhost"_qs, u"srv1"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerChoices(c.stored, QString::fromLatin1(c.current)), c.choices) << c.current;
}
