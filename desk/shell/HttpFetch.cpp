#include "desk/shell/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quiv::desk {

void fetchAsync(QObject *context, const QUrl &url, int timeoutMs,
                std::function<void(bool ok, const QByteArray &body)> done)
{
    auto *manager = new QNetworkAccessManager(context);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager->get(request);
    QObject::connect(
        reply, &QNetworkReply::finished, manager, [manager, reply, done = std::move(done)] {
            const bool ok =
                reply->error() == QNetworkReply::NoError
                && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
            const QByteArray body = ok ? reply->readAll() : QByteArray();
            reply->deleteLater();
            manager->deleteLater();
            done(ok, body);
        });
}

} // namespace quiv::desk
