#pragma once

// A stand-in for a datagate in direct file mode whose SQL service keeps one table in memory.
// It serves the data pipe of a test connection and answers call items as datagate's SQL
// service and its paged cursors do: "SAVEMESSAGE" (rows of the data part by the item's field
// structure, "AutoIncList" in and out), "DELETEMESSAGE" ("DeleteAutoIncList" in and out),
// "LOADMESSAGE" (all rows by the request's field structure), page requests with their page
// values, keep-alive and end. It can also answer badly: not at all, without an item, with
// damaged rows or with a service error. For transport tests only (header-only: the support
// library does not link the transport layer).

#include "tests/support/tempenv.h"
#include "ipc/datagateprotocol.h"
#include "ipc/infodata.h"
#include "dataclient/io.h"
#include "ipc/ipcserver.h"
#include "wire/recordstream.h"
#include "wire/servicestreamstorage.h"
#include "ipc/sessionid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

namespace qn::test {

class TFakeSqlService {
public:
    // Echo: the item comes back unchanged, without status or error (an unknown function).
    enum class EReply { Normal, Silent, NoItem, DamagedRows, ServiceError, Echo };

    struct TCall {
        QString function;
        QString sql;
        QString mandant;
        QString table;
        TStringList values;
        TStructList structure;
        int rowsSent = 0; // rows in the request's data part
        QList<QVariantList> rowsIn; // those rows, by structure entry
    };

    explicit TFakeSqlService(QList<TFieldDef> fields) : m_fields(std::move(fields))
    {
        m_server.SetOnExecuteRequest([this](const IMessageData& request, IMessageData& response) { Handle(request, response); });
    }
    ~TFakeSqlService() { m_server.Stop(); }

    bool Start(const QString& pipeName)
    {
        m_server.SetServerName(pipeName);
        return m_server.Start();
    }

    // The table: rows hold one value per field, in field order ("ID" is the autoincrement).
    void AddRow(QVariantList values)
    {
        const std::lock_guard guard(m_lock);
        values[IdIndex()] = m_nextId++;
        m_rows.push_back(std::move(values));
    }
    std::vector<QVariantList> Rows() const
    {
        const std::lock_guard guard(m_lock);
        return m_rows;
    }
    QList<TCall> Calls() const
    {
        const std::lock_guard guard(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        const std::lock_guard guard(m_lock);
        m_calls.clear();
    }
    // Calls whose values hold name=value (value empty: any value).
    int CountCalls(const QString& name, const QString& value = {}) const
    {
        const std::lock_guard guard(m_lock);
        int count = 0;
        for (const TCall& call : m_calls) {
            const QString v = call.values.Values(name);
            count += !v.isEmpty() && (value.isEmpty() || v == value);
        }
        return count;
    }
    int OpenCursors() const
    {
        const std::lock_guard guard(m_lock);
        return static_cast<int>(m_cursors.size());
    }

    std::atomic<EReply> Reply {EReply::Normal};
    // Changes the values of every answer item after it was processed, as a misbehaving peer
    // would send them (none: the answers as they are).
    void SetReplyEdit(std::function<void(TStringList& values)> edit)
    {
        const std::lock_guard guard(m_lock);
        m_replyEdit = std::move(edit);
    }
    // Runs with the values of every request item before it is served, on the serving thread
    // and outside the service's lock (a test holds a request there).
    void SetRequestHook(std::function<void(const TStringList& values)> hook)
    {
        const std::lock_guard guard(m_lock);
        m_requestHook = std::move(hook);
    }

private:
    struct TCursor {
        std::vector<QVariantList> rows; // the result as it was opened
    };

    int IdIndex() const
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(u"ID", Qt::CaseInsensitive) == 0)
                return i;
        }
        return 0;
    }
    int FieldIndex(const QString& name) const
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    static QList<TFieldDef> StructFields(const TStructList& structure)
    {
        QList<TFieldDef> defs;
        for (const TStruct& entry : structure)
            defs.append({entry.Name, static_cast<TFieldType>(entry.FieldType), entry.Size});
        return defs;
    }

    // Rows written by the request's structure: a value per entry, null for unknown names.
    class TRowsOut : public TRecordSource {
    public:
        TRowsOut(const TFakeSqlService& owner, const TStructList& structure, const std::vector<QVariantList>& rows,
                 size_t first, size_t end)
            : m_owner(owner), m_structure(structure), m_rows(rows), m_next(first), m_end(end) {}
        bool NextRecord(TRecordVersions& record) override
        {
            if (m_next >= m_end)
                return false;
            const QVariantList& row = m_rows[m_next++];
            record.resize(1);
            record[0].state = usUnmodified;
            record[0].values.clear();
            for (const TStruct& entry : m_structure) {
                const int index = m_owner.FieldIndex(entry.Name);
                record[0].values.append(index < 0 ? QVariant() : row.value(index));
            }
            return true;
        }

    private:
        const TFakeSqlService& m_owner;
        const TStructList& m_structure;
        const std::vector<QVariantList>& m_rows;
        size_t m_next;
        size_t m_end;
    };

    class TRowsIn : public TRecordSink {
    public:
        QList<QVariantList> rows;
        void AppendRecord(TRecordVersions&& record) override { rows.append(record.back().values); }
    };

    void Handle(const IMessageData& request, IMessageData& response)
    {
        TServiceStreamStorage in;
        in.LoadFromBuffer(request.Data().ReadStream(datagate::value::Request));
        std::function<void(const TStringList&)> hook;
        {
            const std::lock_guard guard(m_lock);
            hook = m_requestHook;
        }
        for (qsizetype i = 0; hook && i < in.GetCount(); ++i)
            hook(in.GetItem(i).Values());
        if (Reply == EReply::Silent)
            throw std::runtime_error("silent"); // the server then sends nothing back
        TServiceStreamStorage out;
        out.Header() = in.Header();
        TInfoData info;
        for (qsizetype i = 0; i < in.GetCount(); ++i) {
            TServiceStream item = in.GetItem(i);
            QString status;
            QString error;
            Process(item, status, error);
            info.Status = status;
            info.Error = error;
            if (Reply == EReply::NoItem)
                continue;
            if (Reply == EReply::DamagedRows)
                item.GetPart(TServiceStream::DataPart) = QByteArray("TPF0\x0e\x01\x02", 7);
            out.AddExisting(std::make_unique<TServiceStream>(std::move(item)));
        }
        QByteArray bytes;
        out.SaveToStream(bytes);
        response.Data().WriteStream(datagate::value::Response, bytes);
        WriteInfoData(response.Data(), datagate::command::Data, info);
        response.SetID(request.ID());
    }

    // One item in, the answer item (the same item, changed) out.
    void Process(TServiceStream& item, QString& status, QString& error)
    {
        const std::lock_guard guard(m_lock);
        const TInternalMessage& message = item.Message();
        TCall call {message.FunctionName, message.Values.value(0).ToString(), message.Values.value(9).ToString(),
                    message.Values.value(14).ToString(), item.Values(), item.Structure(), 0, {}};
        TRowsIn in;
        if (!item.GetPart(TServiceStream::DataPart).isEmpty())
            ReadRecordStream(item.GetPart(TServiceStream::DataPart), StructFields(item.Structure()), in);
        call.rowsSent = static_cast<int>(in.rows.size());
        call.rowsIn = in.rows;
        m_calls.append(call);
        if (Reply == EReply::Echo)
            return;
        if (Reply == EReply::ServiceError) {
            error = message.FunctionName + u"[Error: kaputt] [SQL:" + call.sql + u"] [Header:]";
            item.Clear();
            return;
        }
        try {
            if (!item.Values().Values(QStringLiteral("PageModeUID")).isEmpty()
                || item.Values().Values(QStringLiteral("PageModeEnd")) == u"1")
                Page(item, status);
            else if (message.FunctionName == u"SAVEMESSAGE")
                Save(item, in.rows, status);
            else if (message.FunctionName == u"DELETEMESSAGE")
                Delete(item, status);
            else if (message.FunctionName == u"LOADMESSAGE")
                Load(item, status);
            else if (message.FunctionName == u"DEFAULTSQL" || message.FunctionName == u"DROPTABLE")
                status = QStringLiteral("0");
        } catch (const std::exception& e) {
            error = message.FunctionName + u'[' + QString::fromUtf8(e.what()) + u']';
            item.Clear();
            return;
        }
        if (m_replyEdit)
            m_replyEdit(item.Values());
        item.PackParts({});
    }

    void Save(TServiceStream& item, const QList<QVariantList>& rows, QString& status)
    {
        TStringList lines;
        lines.SetCommaText(item.Values().Values(QStringLiteral("AutoIncList")));
        item.Values().SetValue(QStringLiteral("AutoIncList"), {});
        const TStructList& structure = item.Structure();
        TStringList answer;
        int inserted = 0;
        for (int r = 0; r < rows.size(); ++r) {
            const QString client = r < lines.Count() ? lines.Names(r) : QStringLiteral("0");
            const int server = r < lines.Count() ? lines.ValueFromIndex(r).toInt() : 0;
            QVariantList* target = nullptr;
            if (server == -1) {
                m_rows.push_back(QVariantList(m_fields.size()));
                target = &m_rows.back();
                (*target)[IdIndex()] = m_nextId++;
                ++inserted;
            } else if (server > 0) {
                for (QVariantList& row : m_rows) {
                    if (row[IdIndex()].toInt() == server)
                        target = &row;
                }
                if (target == nullptr)
                    throw std::runtime_error("Datensatz nicht gefunden.");
            } else {
                throw std::runtime_error("Missing Unique-Field first.");
            }
            for (int e = 0; e < structure.size(); ++e) {
                const int index = FieldIndex(structure[e].Name);
                if (index >= 0 && structure[e].Flag1 == 1 && structure[e].FieldType != ftAutoInc)
                    (*target)[index] = rows[r].value(e);
            }
            answer.Add(client + u'=' + (*target)[IdIndex()].toString());
        }
        item.Values().SetValue(QStringLiteral("AutoIncList"), answer.CommaText());
        status = QString::number(inserted);
    }

    void Delete(TServiceStream& item, QString& status)
    {
        TStringList ids;
        ids.SetCommaText(item.Values().Values(QStringLiteral("DeleteAutoIncList")));
        TStringList answer;
        for (qsizetype i = 0; i < ids.Count(); ++i) {
            const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                         [&](const QVariantList& row) { return row[IdIndex()].toString() == ids[i]; });
            if (it == m_rows.end())
                continue;
            m_rows.erase(it);
            answer.Add(ids[i] + u"=1");
        }
        item.Values().SetValue(QStringLiteral("DeleteAutoIncList"), answer.CommaText());
        status = answer.Count() == 1 ? QStringLiteral("1 Datensatz gelöscht")
                                     : QString::number(answer.Count()) + u" Datensätze gelöscht";
    }

    void Load(TServiceStream& item, QString& status)
    {
        TRowsOut source(*this, item.Structure(), m_rows, 0, m_rows.size());
        item.GetPart(TServiceStream::DataPart) = WriteRecordStream(StructFields(item.Structure()), source);
        status = QString::number(m_rows.size()) + u" Datensätze";
    }

    void Page(TServiceStream& item, QString& status)
    {
        TStringList& values = item.Values();
        const QString key = values.Values(QStringLiteral("PageModeUID"));
        const auto found = m_cursors.find(key);
        if (found != m_cursors.end() && values.Values(QStringLiteral("PageModeEnd")) == u"1") {
            m_cursors.erase(found);
            status = QStringLiteral("Beendet");
            return;
        }
        if (found != m_cursors.end() && values.Values(QStringLiteral("PageModeRefresh")) == u"1")
            return;
        TCursor& cursor = found != m_cursors.end() ? found->second : m_cursors[key];
        if (found == m_cursors.end())
            cursor.rows = m_rows;
        const int size = std::max(values.Values(QStringLiteral("PageModeSize")).toInt(), 0) < 1
            ? 10 : values.Values(QStringLiteral("PageModeSize")).toInt();
        int page = std::max(values.Values(QStringLiteral("PageNumber")).toInt(), 1);
        const int gotoId = values.Values(QStringLiteral("PageGotoID")).toInt();
        const int total = static_cast<int>(cursor.rows.size());
        if (gotoId != 0) {
            int position = 0;
            for (int i = 0; i < total && position == 0; ++i) {
                if (cursor.rows[static_cast<size_t>(i)][IdIndex()].toInt() == gotoId)
                    position = i + 1;
            }
            if (position > 0) {
                page = (position - 1) / size + 1;
                values.SetValue(QStringLiteral("PageGotoPageNum"), QString::number(page));
                values.SetValue(QStringLiteral("PageGotoOffset"), QString::number((position - 1) % size));
            } else {
                values.SetValue(QStringLiteral("PageGotoError"), QString::number(gotoId));
            }
        }
        const size_t first = std::min(static_cast<size_t>((page - 1) * size), cursor.rows.size());
        const size_t end = std::min(first + static_cast<size_t>(size), cursor.rows.size());
        TRowsOut source(*this, item.Structure(), cursor.rows, first, end);
        item.GetPart(TServiceStream::DataPart) = WriteRecordStream(StructFields(item.Structure()), source);
        values.SetValue(QStringLiteral("PageModePosition"), QString::number(end));
        values.SetValue(QStringLiteral("PageNumber"), QString::number(page));
        values.SetValue(QStringLiteral("PageModeSize"), QString::number(size));
        values.SetValue(QStringLiteral("TotalRowsAffected"), QString::number(total));
        values.SetValue(QStringLiteral("PageCount"), QString::number(total / size + (total % size != 0)));
        values.SetValue(QStringLiteral("BOF"), first == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        values.SetValue(QStringLiteral("EOF"), end == cursor.rows.size() ? QStringLiteral("1") : QStringLiteral("0"));
        status = QString::number(total) + u" Datensätze";
    }

    QList<TFieldDef> m_fields;
    mutable std::mutex m_lock;
    std::vector<QVariantList> m_rows;
    qint32 m_nextId = 1;
    QList<TCall> m_calls;
    std::map<QString, TCursor> m_cursors;
    std::function<void(TStringList&)> m_replyEdit;
    std::function<void(const TStringList&)> m_requestHook;
    TIPCServer m_server;
};

// A connection that counts as connected without a datagate, serving its data pipe with a
// fake service.
struct TFakeConnection {
    explicit TFakeConnection(QList<TFieldDef> fields)
        : io(TIOOptions {SessionId::NewId(), 1000, 0, 1000, QStringLiteral("no-such-program"), [] {}})
        , service(std::move(fields))
    {
        io.SetFailureHandler([](const QString&) {});
        TInfoData info;
        info.Connected = true;
        TStreamStorage store;
        WriteInfoData(store, datagate::command::Configure, info);
        io.HandleControlReply(store);
        started = service.Start(io.DataPipe());
    }
    // Requests still going out (a read-ahead, the end of a page set) are through before the
    // service stops: one arriving while it stops would find it half gone.
    ~TFakeConnection() { io.Pool().WaitForAll(5000); }

    // Waits (bounded) until done holds, running the event loop.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

    TempEnv env;
    TIO io;
    TFakeSqlService service;
    bool started = false;
};

} // namespace qn::test
