#include "web/page_fetch.h"

#include "web/page_decode.h"

#include <QSaveFile>

namespace brivana {

QString FetchPage(HttpClient& client, const QString& url) {
    const HttpResponse response = client.get(url.toStdString());
    return DecodePageBytes(response.body, response.contentType);
}

void DownloadToFile(HttpClient& client, const QString& url, const QString& path) {
    const HttpResponse response = client.get(url.toStdString());
    if (!response.complete || response.status < 200 || response.status > 299) {
        return;
    }
    // QSaveFile writes beside the target and renames over it on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    const auto size = static_cast<qint64>(response.body.size());
    if (file.write(response.body.data(), size) != size) {
        file.cancelWriting();
    }
    file.commit();
}

} // namespace brivana
