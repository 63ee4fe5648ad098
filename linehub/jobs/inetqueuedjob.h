#pragma once

#include "linehub/jobs/queuedexjob.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qn {

// Where the online directory is asked. Off while the host is empty: there is no built-in
// outside address.
struct TInetLookupSettings {
    QString host; // scheme, host and port, e.g. "http://127.0.0.1:8080"
    QString path = QStringLiteral("/Controller?context=4&form_name=search_inv&action=43&ph=");
    QString suffix = QStringLiteral("&page=5");
    int timeoutMs = 5000;
};

// The reverse lookup on the job queue: one HTTP GET for the parameter "Number", the page
// parsed into the result values "VName", "NName", "Firma", "Strasse", "Ort", "PLZ" and
// "CallerName". The result is posted whatever happened; a failed lookup leaves the values
// empty.
class TInetQueuedJob : public TQueuedExJob {
public:
    TInetQueuedJob(QObject* owner, TInetLookupSettings settings);

    void Execute() override;

    // The characters of the number a phone number may hold, URL-encoded.
    static QByteArray NumberForUrl(const QString& number);
    // The request address; empty when the lookup is off.
    QByteArray RequestUrl(const QString& number) const;

private:
    TInetLookupSettings m_settings;
};

// One GET without keep-alive. False on a transport or HTTP error or the time-out; the answer
// is capped at a size no directory page reaches.
bool HttpGet(const QByteArray& url, int timeoutMs, QByteArray& body, const std::function<bool()>& cancelled);

} // namespace qn
