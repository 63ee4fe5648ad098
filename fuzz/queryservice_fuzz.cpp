// Feeds arbitrary calls to the SQL service on a real message table: raw item bytes, rows to
// save, page values and delete lists. Every call must end in an answer item a client can read.
#include "datagate/services/pagequerys.h"
#include "datagate/services/queryservice.h"
#include "datagate/services/readserviceitem.h"
#include "tests/support/messagetable.h"
#include "tests/support/messagetabledb.h"
#include "tests/support/servicecall.h"
#include "wire/ebadstream.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace qn;

struct TService {
    TService()
    {
        environment.mapServerPath = [this](const QString&) { return QString(folder.path() + u'/'); };
        environment.retry.sleep = [](std::chrono::milliseconds) {};
        TAdsConnection connection;
        connection.SetConnectPath(folder.path());
        connection.Connect();
        test::CreateMessageTable(connection);
    }

    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app {argc, argv};
    QTemporaryDir folder;
    TServiceEnvironment environment;
    TPageQuerys cursors {environment};
    TQueryService service {environment, cursors};
};

TService& Service()
{
    static TService service;
    return service;
}

TServiceStream Call(const QString& function, const QString& element0)
{
    return test::ServiceCall(TQueryService::ServiceName(), function, element0, QStringLiteral("ALL:\\"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TService& fixture = Service();
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype line = rest.indexOf('\n');
    const QString head = QString::fromLatin1(line < 0 ? rest : rest.left(line));
    const QByteArray tail = line < 0 ? QByteArray() : rest.mid(line + 1);

    QString function = QStringLiteral("SAVEMESSAGE");
    QByteArray raw;
    switch (data[0] % 4) {
    case 0: // the item bytes themselves
        raw = rest;
        break;
    case 1: { // rows of the message table, ids chosen by the first line
        TServiceStream item = Call(function, MessageTableName());
        item.Values().SetValue(QStringLiteral("AutoIncList"), head);
        item.Structure() = test::MessageTableStructure();
        item.GetPart(TServiceStream::DataPart) = tail;
        raw = test::RawItem(item);
        break;
    }
    case 2: { // page values as lines, on a query or a table view
        function = QStringLiteral("LOADMESSAGE");
        TServiceStream item = Call(function, QStringLiteral("SELECT ID, MSGFROM FROM msgsys_g001"));
        item.Values().SetText(QString::fromLatin1(rest));
        if (item.Values().Values(QStringLiteral("TableView")) == u"1")
            item.Message().Values[0] = MessageTableName();
        item.Structure().append(TStruct {QStringLiteral("ID"), ftAutoInc, 1, 0, 0});
        raw = test::RawItem(item);
        break;
    }
    default: { // a delete list
        function = QStringLiteral("DELETEMESSAGE");
        TServiceStream item = Call(function, MessageTableName());
        item.Values().SetValue(QStringLiteral("DeleteAutoIncList"), QString::fromLatin1(rest));
        raw = test::RawItem(item);
        break;
    }
    }
    // Bytes that are no item end at datagate's reading of the request, before any service.
    TServiceStream item;
    try {
        item = ReadServiceItem(raw);
    } catch (const EBadStream&) {
        return 0;
    }
    const TMapFolder mapFolder = [&fixture](const QString& path) { return fixture.environment.MapPath(path); };
    QList<TVariant> result;
    fixture.service.ProcessRequest(function, std::move(item), mapFolder, result);
    if (result.size() != kResultArraySize)
        std::abort();
    ReadServiceItem(fixture.service.ResultStream); // raises (and so fails) when unreadable
    return 0;
}
