#include "desk/shell/HttpFetch.h"

#include "platform/loading/CurlLibrary.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace quiv::desk {
namespace {

size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
    return size * count;
}

struct Fetched
{
    bool ok = false;
    QByteArray body;
};

// One GET over HTTP or HTTPS, redirects followed but never from HTTPS to HTTP; given up when
// the server does not answer, or the answer stalls, for `timeoutMs`. Ok only for status 200.
// libcurl is loaded by the first fetch, on its worker: a toolkit's network stack (proxy
// discovery, Kerberos, TLS of its own) would otherwise be loaded and set up at every start,
// before the sign-in window, for a fetch that only follows it.
Fetched get(const QUrl &url, int timeoutMs)
{
    Fetched fetched;
    const Curl *curl = curlLibrary();
    const QString scheme = url.scheme().toLower();
    if (!curl || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fetched;
    std::unique_ptr<CURL, void (*)(CURL *)> h(curl->easyInit(), curl->easyCleanup);
    if (!h)
        return fetched;
    const QByteArray address = url.toEncoded();
    const long stallSeconds = std::max(1L, long((timeoutMs + 999) / 1000));
    const auto set = [&](CURLoption option, auto value) {
        return curl->easySetopt(h.get(), option, value) == CURLE_OK;
    };
    QByteArray body;
    const bool ready =
        set(CURLOPT_URL, address.constData()) && set(CURLOPT_PROTOCOLS_STR, "http,https")
        && set(CURLOPT_REDIR_PROTOCOLS_STR,
               scheme == QLatin1String("https") ? "https" : "http,https")
        && set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, 50L)
        && set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_ACCEPT_ENCODING, "")
        && set(CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs)) && set(CURLOPT_LOW_SPEED_LIMIT, 1L)
        && set(CURLOPT_LOW_SPEED_TIME, stallSeconds) && set(CURLOPT_WRITEFUNCTION, &collect)
        && set(CURLOPT_WRITEDATA, &body);
    if (!ready || curl->easyPerform(h.get()) != CURLE_OK)
        return fetched;
    long status = 0;
    if (curl->easyGetinfo(h.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return fetched;
    fetched.ok = true;
    fetched.body = std::move(body);
    return fetched;
}

} // namespace

void fetchAsync(QObject *context, const QUrl &url, int timeoutMs,
                std::function<void(bool ok, const QByteArray &body)> done)
{
    // Begun once the event loop runs, so that the window asking shows before the library loads.
    QTimer::singleShot(0, context, [context, url, timeoutMs, done = std::move(done)] {
        auto fetched = std::make_shared<Fetched>();
        QThread *worker =
            QThread::create([fetched, url, timeoutMs] { *fetched = get(url, timeoutMs); });
        QObject::connect(worker, &QThread::finished, context,
                         [fetched, done] { done(fetched->ok, fetched->body); });
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
    });
}

} // namespace quiv::desk
