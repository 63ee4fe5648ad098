/*
 * Builds a temporary program folder with an "Extension" subfolder and executables outside it. It
 * then checks which client names resolve and to which path.
 */
#include "datagate/extension/extensionlookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

// Writes a tiny script file, creating its folders first, and adds the owner's execute bit only
// when asked. A failed ASSERT here leaves only this helper, not the test.
void makeFile(const QString& path, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

} // namespace

TEST(ExtensionLookup, OnlyProgramsOfTheProgramFolderOrItsExtensionFolder)
{
    QTemporaryDir root;
    const QString programs = root.filePath(u"bin"_s);
    // "tool" exists in both folders, so the case "tool" shows the program folder is searched
    // first.
    makeFile(programs + u"/tool"_s, true);
    makeFile(programs + u"/Extension/addon"_s, true);
    makeFile(programs + u"/Extension/tool"_s, true);
    makeFile(programs + u"/Extension/notes.txt"_s, false);
    // These executables lie outside the program folder. Naming them by full path or with "../"
    // must still fail, because only the last name part is looked up there.
    makeFile(root.filePath(u"outside"_s), true);
    makeFile(root.filePath(u"elsewhere/addon2"_s), true);

    struct Case {
        QString appName;
        QString found; // relative to the program folder; empty: refused
    };
    const Case cases[] = {
        {u"tool"_s, u"tool"_s},           // the program folder first
        {u"tool.exe"_s, u"tool"_s},       // Windows names
        {u"addon"_s, u"Extension/addon"_s},
        {u"C:\\Programme\\QN\\addon.EXE"_s, u"Extension/addon"_s}, // only the file name counts
        {root.filePath(u"outside"_s), {}},                          // a path the client names
        {root.filePath(u"elsewhere/addon2"_s), {}},
        {u"..\\outside"_s, {}},
        {u"../outside"_s, {}},
        {u"Extension"_s, {}},            // a folder
        {u"notes.txt"_s, {}},            // not executable
        {u".."_s, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // An empty "found" means the lookup must refuse. Otherwise the expected path is the
        // program folder joined with the relative name.
        const QString expected = c.found.isEmpty() ? QString() : QDir(programs).filePath(c.found);
        EXPECT_EQ(LookupExtension(c.appName, programs), expected) << qPrintable(c.appName);
    }
}
