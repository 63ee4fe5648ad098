// scripts/start builds the programs it starts and nothing else; scripts/test builds everything.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The expected bin/ outputs of the "programs" target, compared after both lists are sorted.
const QStringList kPrograms = {u"linehub"_qs,   u"datagate"_qs,   u"phonedesk"_qs, u"callpopup"_qs,
                               u"linesetup"_qs, u"relauncher"_qs, u"pipehost"_qs};

// The shebang is prepended and the file closed before its permissions are set, so the script can
// be run through PATH as owner.
void WriteScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A script of the sources, run with stand-ins for cmake, ctest, the package check and the
// built relauncher: its "cmake --build" calls, and what it printed (each cmake call shows
// there as "[cmake ...]").
struct ScriptRun {
    QStringList buildCalls;
    QString output;
};

ScriptRun RunScript(const QString& script)
{
    // Everything is created in a temporary folder that is removed when RunScript returns, after
    // the log has been read.
    QTemporaryDir dir;
    const QString stubs = dir.filePath(u"stubs"_qs);
    const QString build = dir.filePath(u"build"_qs);
    const QString log = dir.filePath(u"cmake.log"_qs);
    QDir().mkpath(stubs);
    QDir().mkpath(build + u"/bin"_qs);
    WriteScript(stubs + u"/cmake"_qs, "echo \"$*\" >> '" + log.toUtf8() + "'\necho \"[cmake $*]\"\n");
    WriteScript(stubs + u"/ctest"_qs, "exit 0\n");
    // The package check always answers "install ok installed".
    WriteScript(stubs + u"/dpkg-query"_qs, "echo 'install ok installed'\n");
    WriteScript(build + u"/bin/relauncher"_qs, "exit 0\n");

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_qs, stubs + u':' + environment.value(u"PATH"_qs));
    environment.insert(u"QN_BUILD_DIR"_qs, build);
    run.setProcessEnvironment(environment);
    // The script is run by bash from the source tree, with the build folder given through
    // QN_BUILD_DIR.
    run.start(u"bash"_qs, {QStringLiteral(QN_SOURCE_DIR "/scripts/") + script});
    EXPECT_TRUE(run.waitForFinished(60000)) << script.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    ScriptRun result;
    result.output = QString::fromUtf8(run.readAllStandardOutput());
    QFile file(log);
    // No log means the script never called cmake, and buildCalls stays empty.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // Only build calls are kept; configure calls are left out.
        if (line.startsWith(u"--build"_qs))
            result.buildCalls << line;
    }
    return result;
}

TEST(StartScript, BuildsOnlyTheProgramsAndTheTestScriptEverything)
{
    const QStringList start = RunScript(u"start"_qs).buildCalls;
    ASSERT_EQ(start.size(), 1) << start.join(u'\n').toStdString();
    // Exactly one build call, limited to the programs target.
    EXPECT_TRUE(start.first().endsWith(u" --target programs"_qs)) << start.first().toStdString();

    const QStringList test = RunScript(u"test"_qs).buildCalls;
    ASSERT_EQ(test.size(), 1) << test.join(u'\n').toStdString();
    // One build call without any target, so everything is built.
    EXPECT_FALSE(test.first().contains(u"--target"_qs)) << test.first().toStdString();
}

// A new user learns before the long first build that it is coming.
TEST(StartScript, SaysBeforeBuildingThatTheFirstBuildTakesMinutes)
{
    const QString output = RunScript(u"start"_qs).output;
    const qsizetype note = output.indexOf(u"The first build takes several minutes"_qs);
    ASSERT_GE(note, 0) << output.toStdString();
    // When no build call was printed, indexOf gives -1 and the check fails as well.
    EXPECT_LT(note, output.indexOf(u"[cmake --build"_qs)) << output.toStdString();
    EXPECT_TRUE(output.contains(u"QN_JOBS"_qs)) << output.toStdString();
}

QStringList NinjaLines(const QStringList& tool)
{
    QProcess ninja;
    // Runs a ninja tool on the test's own build tree; lines are trimmed because ninja indents its
    // listings.
    ninja.start(u"ninja"_qs, QStringList{u"-C"_qs, QStringLiteral(QN_BINARY_DIR), u"-t"_qs} + tool);
    EXPECT_TRUE(ninja.waitForFinished(60000));
    EXPECT_EQ(ninja.exitCode(), 0) << ninja.readAllStandardError().toStdString();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(ninja.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines;
}

// The "programs" target is the programs, and nothing it needs is a test, a benchmark or a
// fuzz target.
TEST(StartScript, TheProgramsTargetIsTheProgramsAlone)
{
    QStringList binaries;
    // The query lists the target's inputs and outputs; lines under bin/ are the built programs,
    // taken without that prefix.
    for (const QString& line : NinjaLines({u"query"_qs, u"programs"_qs})) {
        if (line.startsWith(u"bin/"_qs))
            binaries << line.mid(4);
    }
    binaries.sort();
    QStringList expected = kPrograms;
    expected.sort();
    EXPECT_EQ(binaries, expected);
    // Every input the target needs, directly or through its dependencies, must not come from a
    // test source, a benchmark, a fuzz target or gtest.
    for (const QString& input : NinjaLines({u"inputs"_qs, u"programs"_qs})) {
        EXPECT_FALSE(input.endsWith(u"_test.cpp"_qs) || input.contains(u"/bench/"_qs) || input.contains(u"/fuzz/"_qs)
                     || input.contains(u"gtest"_qs))
            << input.toStdString();
    }
}

} // namespace
