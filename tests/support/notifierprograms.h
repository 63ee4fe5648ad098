#pragma once

#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "tests/support/programprocesses.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qn::test {

// linehub, the pipe host and the notifier that linehub starts, run as children of a test. Their
// standard error is gathered in told: the notifier logs every line it inserts.
struct NotifierPrograms {
    std::vector<std::unique_ptr<QProcess>> processes;
    QString told;
    QStringList environment; // "NAME=value" entries for every program started

    // extra: "NAME=value" entries for this program alone.
    QProcess* Start(const QString& name, const QStringList& extra = {}, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
        values.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qn.callpopup.lines.debug=true"));
        for (const QString& entry : environment + extra)
            values.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        process->setProcessEnvironment(values);
        QProcess* raw = process.get();
        QObject::connect(raw, &QProcess::readyReadStandardError,
                         [this, raw] { told += QString::fromLocal8Bit(raw->readAllStandardError()); });
        process->start(QCoreApplication::applicationDirPath() + u'/' + name, arguments);
        EXPECT_TRUE(process->waitForStarted(5000)) << name.toStdString();
        processes.push_back(std::move(process));
        return raw;
    }

    bool WaitForTold(const QString& text, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] { return told.contains(text); }, timeoutMs);
    }

    // Ends the programs and a notifier that outlived them; call it while the test's folders stand.
    // A client whose pipe host goes away starts it again, so the pipe host ends last.
    void EndAll()
    {
        const auto isPipeHost = [](const QProcess& process) { return process.program().endsWith(u"/pipehost"); };
        for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
            if (!isPipeHost(**it))
                EndProcess(**it);
        }
        if (const auto notifier = ProgramRegistry::findFirst(QStringLiteral("TQNNotifier"))) {
            ProcessLauncher::end(notifier->pid);
            ProcessLauncher::waitForExit(notifier->pid, 5000);
        }
        for (auto& process : processes) {
            if (isPipeHost(*process))
                EndProcess(*process);
        }
    }

    static void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace qn::test
