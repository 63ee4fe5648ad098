#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// linehub's own settings, kept in "LocalSetup.txt" as name=value lines (Windows-1252).
class TLocalSetup {
public:
    static QString DefaultCronMask() { return QStringLiteral("0 0 1,8,10,12,14,16,18,20,22 * * *"); }
    static constexpr int kDefaultFritzPort = 1012;
    // The name under which the router answers in the home network.
    static QString DefaultFritzHost() { return QStringLiteral("fritz.box"); }

    // A port outside 1..65535 is the default one.
    static int PortOrDefault(int port) { return port > 0 && port <= 65535 ? port : kDefaultFritzPort; }

    // The folders below the client data root (given with a trailing separator).
    explicit TLocalSetup(QString clientRoot);

    QString GetSetupFolder() const; // created when missing
    QString GetFileName() const;

    // Moves the file from its old place once per object.
    void MoveOldFile();
    // A missing file gives the defaults; unreadable values take their defaults.
    void Load();
    // False when the file could not be written; the old file is then unchanged.
    bool Save() const;

    QString CronMask;
    QString RespectedMandants; // one mandant folder per line
    QString LastUpdate;        // holds "<br>" markers
    bool UseFritzAsInline = false;
    int FritzPort = kDefaultFritzPort;
    QString FritzHost;
    QStringList FritzMSN;
    QStringList ExtraSet; // caller rules pattern=name=flags
    QString LookupHost;   // the online directory ("http://host:port"); empty: no online lookup

private:
    QString m_clientRoot;
    bool m_oldFileChecked = false;
};

} // namespace qn
