#pragma once

#include "linehub/calls/accountrecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace qn {

// The telephony accounts and their file "accounts_qn_tapi.txt": one CSV row of 34 quoted
// columns per account, ended by CR LF. Texts are %-escaped Windows-1252, three columns are
// enciphered. The file holds secrets: it is written with owner access only, and replaced
// whole so that a failed write leaves the old one.
class TAccounts {
public:
    static QString BuiltInTemplate();
    static QString BuiltInSmallTemplate();
    static QString FileName() { return QStringLiteral("accounts_qn_tapi.txt"); }

    TAccounts();
    virtual ~TAccounts() = default;

    // The key of the enciphered columns; the accounts key of the settings by default.
    void SetCipherKey(const QByteArray& key) { m_cipherKey = key; }
    void SetFilePath(const QString& path) { m_filePath = path; }
    QString FilePath() const { return m_filePath; }
    // Where sound files named by the accounts are copied to for playing; none when empty.
    void SetMediaFolder(const QString& folder) { m_mediaFolder = folder; }
    QString MediaFolder() const { return m_mediaFolder; }
    // Templates for accounts that have none; the built-in ones when not set.
    void SetDefaultTemplates(const QString& large, const QString& small);

    int GetCount() const { return static_cast<int>(m_accounts.size()); }
    const TACC& GetAccount(int index) const { return m_accounts.at(static_cast<size_t>(index)); }
    TACC& GetAccount(int index) { return m_accounts.at(static_cast<size_t>(index)); }
    void Add(const TACC& account) { m_accounts.push_back(account); }
    void Clear() { m_accounts.clear(); }

    // A missing file reads as no accounts. Rows that are broken load what they hold.
    void LoadFromFile();
    void LoadFromStream(const QByteArray& bytes);
    QByteArray SaveToStream();
    // False when the file could not be written; the old file is then unchanged.
    bool SaveToFile();

    void EnsureDefaultAccount();
    void ApplyDefaults(TACC& account) const;

    virtual QString GetDefaultTemplate() const;
    virtual QString GetDefaultSmallTemplate() const;
    // Sound files travel beside the accounts file by name and are played from the media folder.
    virtual void ImportMedia(TACC& account) const;
    virtual void ExportMedia(const TACC& account) const;

private:
    TACC ReadRow(const class TCSVReader& reader) const;
    QByteArray WriteRow(const TACC& account) const;
    QString AccountsFolder() const;

    std::vector<TACC> m_accounts;
    QByteArray m_cipherKey;
    QString m_filePath;
    QString m_mediaFolder;
    QString m_defaultTemplate;
    QString m_defaultSmallTemplate;
};

} // namespace qn
