#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace qn {

// One account of "BasisAccounts.txt": whether its new messages pop up, its sound, its line
// template and the name MSGACCOUNT is matched against.
struct TBasisACC {
    bool Signal = false;
    QString WaveFile;
    QString Template;
    QString AccountName;
};

// The helper folder beside the profiles of the client root, created when missing.
QString HelperFolder();

// The account table the pipe-host path looks rows up in. A reload parses into a new table
// and takes it only when the whole file was read, so a torn read keeps the old accounts.
class TBasisAccounts {
public:
    // The helper folder's "BasisAccounts.txt".
    static QString FileName();

    // False (table unchanged) when the file exists but cannot be read whole; a missing file
    // gives an empty table.
    bool Load(const QString& fileName = FileName());
    bool Load(QIODevice& device);
    // CSV rows, fields %-decoded: Signal ("1"), sound, template, account name.
    static QList<TBasisACC> Parse(const QByteArray& text);

    // The first account, in file order, whose name equals name with a to z compared
    // without case; nullptr when none.
    const TBasisACC* FindAccount(const QString& name) const;
    qsizetype Count() const { return m_accounts.size(); }

private:
    QList<TBasisACC> m_accounts;
};

} // namespace qn
