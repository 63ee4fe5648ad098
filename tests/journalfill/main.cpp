// qn_journalfill <calls> [minutes between calls]: appends calls to the message table of the
// server data root the QN_* variables name, the newest now and each older one the given
// minutes (default 17) before; the table is made first when missing.
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/messageviewindex.h"
#include "datagate/services/serverfolders.h"
#include "foundation/text/datetime.h"
#include "tests/support/messagetabledb.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using namespace qn;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int calls = args.value(1).toInt();
    // toInt gives 0 for a non-numeric value, so a non-numeric second argument puts every call at
    // the same time.
    const int minutes = args.size() > 2 ? args.value(2).toInt() : 17;
    // A missing, non-numeric, zero or negative count stops here with the usage text and exit code
    // 2.
    if (calls <= 0) {
        std::fprintf(stderr, "usage: qn_journalfill <calls> [minutes between calls]\n");
        return 2;
    }
    TServerFolders folders;
    folders.LoadInstanceSettings();
    const QString folder = folders.MapServerPath(QStringLiteral("ALL:\\email\\inbox\\"), true);
    TAdsConnection connection;
    connection.SetConnectPath(folder);
    connection.Connect();
    const QString table = QStringLiteral("msgsys_g001");
    // The table is made only when missing, but the view index is ensured on every run, so an
    // existing table gets it too.
    if (!TAdsCatalog::TableExists(connection, table))
        test::CreateMessageTable(connection, table);
    EnsureMessageViewIndex(connection, table);

    // The empty name gives every call with i % 8 == 6 an empty ANAME.
    const QStringList names{QStringLiteral("Müller, Jürgen"), QStringLiteral("Schulz & Söhne GmbH"),
                            QStringLiteral("Praxis Dr. Weiß"), QStringLiteral("Becker"), QStringLiteral("Özdemir, Ayşe"),
                            QStringLiteral("Hausverwaltung Meier-Lüdenscheid"), QString(), QStringLiteral("Wagner")};
    const QStringList accounts{QStringLiteral("Zentrale"), QStringLiteral("Vertrieb"), QStringLiteral("Telefon")};
    const TDateTime now = DateTimeFromQDateTime(QDateTime::currentDateTime());
    // All inserts belong to one transaction and take effect together at the commit.
    TAdsTransaction transaction(connection);
    TAdsStatement insert(connection.Handle(),
                         u"INSERT INTO " + table
                             + u"(__UID__, DATE, MSGSUBJECT, MSGFROM, MSGTYPE, ANAME, MSGACCOUNT) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // i is the call's age in steps, so counting down inserts the oldest call first and the newest,
    // i = 0, last at now.
    for (int i = calls - 1; i >= 0; --i) {
        // Calls with i % 9 == 4 get a mobile number, e.g. i = 4 gives "+49 171 2000004"; others
        // get a fixed-line number, e.g. i = 1 gives "0" + 30123407919.
        const QString number = i % 9 == 4 ? QStringLiteral("+49 171 %1").arg(2000000 + i)
                                          : QStringLiteral("0%1").arg(30123400000LL + qint64(i) * 7919);
        // The UID is the millisecond clock plus i in hex, zero-padded to 32 characters; DATE
        // counts in days, so i = 3 at 17 minutes lies 51/1440 ≈ 0.035 days before now.
        insert.BindAll({QString::number(QDateTime::currentMSecsSinceEpoch() + i, 16).rightJustified(32, u'0'),
                        now - i * minutes / 1440.0, QStringLiteral("Anruf"), number, 2, names.at(i % names.size()),
                        accounts.at(i % accounts.size())});
        insert.Exec();
    }
    transaction.Commit();
    std::fprintf(stdout, "%d Anrufe in %s\n", calls, qPrintable(folder));
    return 0;
}
