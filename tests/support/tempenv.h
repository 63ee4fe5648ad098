#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qn::test {

// Points every folder variable of the suite (documents, temp, runtime, config, registry, the
// Wine prefix of drive paths)
// into a fresh temporary folder for the lifetime of the object, and restores the old values.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

} // namespace qn::test
