/*
 * Points the suite's folder variables at subfolders of one temporary folder, each made with
 * owner-only access, and points the registry variable at a file there. Each variable's earlier
 * value is saved along with whether it was set, so the destructor can restore it or unset it.
 */
#include "tests/support/tempenv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qn::test {

namespace {
struct FolderVar {
    const char* name;
    const char* subfolder;
};
constexpr FolderVar kFolderVars[] = {
    {"QN_COMMON_DOCUMENTS", "documents"},
    {"QN_TEMP", "temp"},
    {"QN_RUNTIME_DIR", "runtime"},
    {"QN_CONFIG_DIR", "config"},
    {"WINEPREFIX", "wine"}, // where Windows drive paths are mapped (no test reads the user's)
};
} // namespace

TempEnv::TempEnv()
{
    EXPECT_TRUE(m_dir.isValid());
    auto remember = [this](const char* name) {
        // wasSet tells a variable set to an empty value apart from one that was never set; the
        // destructor must unset the latter.
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    };
    for (const auto& var : kFolderVars) {
        remember(var.name);
        const QString folder = m_dir.filePath(QString::fromLatin1(var.subfolder));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var.name, QFile::encodeName(folder));
    }
    remember("QN_REGISTRY");
    qputenv("QN_REGISTRY", QFile::encodeName(m_dir.filePath(QStringLiteral("registry.txt"))));
}

TempEnv::~TempEnv()
{
    for (const auto& saved : m_saved) {
        if (saved.wasSet)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

} // namespace qn::test
