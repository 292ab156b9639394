#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

class QObject;

namespace quiv::desk {

// Fetches a small document over HTTP(S) without blocking the window: the fetch begins once the
// event loop runs and goes on a worker; `done` runs on the UI thread with ok = false on any
// failure (no answer within the time-out, a status other than 200, a scheme other than HTTP(S)).
// Nothing runs when `context` is gone first.
void fetchAsync(QObject *context, const QUrl &url, int timeoutMs,
                std::function<void(bool ok, const QByteArray &body)> done);

} // namespace quiv::desk
