/*
 * Runs the reverse phone lookup as a queued job. Execute builds the request address from the
 * settings and the "Number" parameter, fetches it with HttpGet, parses the page into a TAdressA
 * and writes its seven fields as results before the base Execute posts them. HttpGet hands one
 * TDownload on its stack to both libcurl callbacks: AppendBody collects the answer up to a size
 * cap, and Progress aborts the transfer once the cancel check returns true.
 */
#include "linehub/jobs/inetqueuedjob.h"

#include "foundation/text/textutils.h"
#include "linehub/jobs/adressa.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace qn {

namespace {

// Cap of 1 << 20 = 1048576 bytes. With 1048000 bytes held, a 1000-byte chunk would make 1049000,
// so AppendBody returns 0, libcurl reports a write error and HttpGet returns false.
constexpr qsizetype kMaxAnswerBytes = 1 << 20;
const char* const kUserAgent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)";

struct TDownload {
    QByteArray* body;
    const std::function<bool()>* cancelled;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    auto* download = static_cast<TDownload*>(user);
    const size_t bytes = size * count;
    if (download->body->size() + static_cast<qsizetype>(bytes) > kMaxAnswerBytes)
        return 0; // aborts the transfer
    download->body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// A nonzero return makes libcurl abort the transfer. An empty std::function counts as not
// cancelled.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* download = static_cast<TDownload*>(user);
    return (*download->cancelled && (*download->cancelled)()) ? 1 : 0;
}

} // namespace

bool HttpGet(const QByteArray& url, int timeoutMs, QByteArray& body, const std::function<bool()>& cancelled)
{
    static std::once_flag once;
    // call_once runs the global setup only once, even when several threads make their first call
    // at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    body.clear();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    TDownload download{&body, &cancelled};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An HTTP status of 400 or above fails the transfer, so the body of an error page is never
    // parsed.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &download);
    // Transfer-info callbacks are off by default; without this, Progress never runs and the cancel
    // check is ignored.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_slist* headers = curl_slist_append(nullptr, "Connection: close");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Drops a partial body from a failed or aborted transfer, so the caller gets either a whole
    // answer or nothing.
    if (code != CURLE_OK)
        body.clear();
    return code == CURLE_OK;
}

TInetQueuedJob::TInetQueuedJob(QObject* owner, TInetLookupSettings settings)
    : TQueuedExJob(owner), m_settings(std::move(settings))
{
}

QByteArray TInetQueuedJob::NumberForUrl(const QString& number)
{
    // Keeps only digits, +, * and #, then percent-encodes them. For example, "030&ph=1#x" becomes
    // "0301#" and then "0301%23".
    return QUrl::toPercentEncoding(FilterChars(number, ccDigits, QStringLiteral("+*#"), QChar()));
}

QByteArray TInetQueuedJob::RequestUrl(const QString& number) const
{
    if (m_settings.host.isEmpty())
        return {};
    // Plain concatenation: the host must carry the scheme and port. Path and suffix are sent as
    // written; only the number is encoded.
    return m_settings.host.toUtf8() + m_settings.path.toUtf8() + NumberForUrl(number) + m_settings.suffix.toUtf8();
}

void TInetQueuedJob::Execute()
{
    TAdressA entry;
    const QByteArray url = RequestUrl(GetParam(QStringLiteral("Number")));
    QByteArray page;
    // When the URL is empty or the fetch fails or returns nothing, entry stays default, so all
    // seven results are still written, as empty strings.
    if (!url.isEmpty() && HttpGet(url, m_settings.timeoutMs, page, [this] { return Stopping(); }) && !page.isEmpty())
        entry = ParseDirectoryPage(page);
    SetResult(QStringLiteral("VName"), entry.VName);
    SetResult(QStringLiteral("NName"), entry.NName);
    SetResult(QStringLiteral("Firma"), entry.Firma);
    SetResult(QStringLiteral("Strasse"), entry.Strasse);
    SetResult(QStringLiteral("Ort"), entry.Ort);
    SetResult(QStringLiteral("PLZ"), entry.PLZ);
    SetResult(QStringLiteral("CallerName"), entry.CallerName);
    // The base runs last, so it posts the results written just above.
    TQueuedExJob::Execute();
}

} // namespace qn
