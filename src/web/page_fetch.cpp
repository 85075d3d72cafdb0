#include "web/page_fetch.h"

#include "web/page_decode.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace brivana {

namespace {

// True when `path` names a regular file or nothing at all. A symbolic link,
// a directory, a device or a pipe is never replaced: it may lead somewhere
// outside the application directory.
bool IsReplaceableTarget(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace

QString FetchPage(HttpClient& client, const QString& url) {
    const HttpResponse response = client.get(url.toStdString());
    return DecodePageBytes(response.body, response.contentType);
}

namespace {

std::atomic<int> refusedTargets{0};

// A refused target is said once per run and counted after that: the same
// refusal comes back at every advertisement reload.
void TellRefusedTarget(const QByteArray& target) {
    if (refusedTargets++ == 0)
        qDebug("advert download: %s is not a regular file; left as it is (told once)",
               target.constData());
}

} // namespace

int RefusedDownloadTargets() {
    return refusedTargets.load();
}

bool DownloadToFile(HttpClient& client, const QString& url, const QString& path) {
    const QByteArray target = QFile::encodeName(path);
    // Looked at before the transfer, so a refused target costs no download,
    // and again right before the rename.
    if (!IsReplaceableTarget(target)) {
        TellRefusedTarget(target);
        return false;
    }
    // A file already there is asked for again only when the server's copy
    // changed since: its time is the server's Last-Modified of that copy.
    HttpLimits limits;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        limits.ifModifiedSince = st.st_mtime;
    const HttpResponse response = client.get(url.toStdString(), limits);
    if (!response.complete || response.status < 200 || response.status > 299) {
        return false;
    }
    // The body goes to a new file beside the target, which rename(2) then
    // puts in the target's place: the name is replaced, never written
    // through, so a link planted in between is replaced rather than followed.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        return false;
    }
    const auto size = static_cast<qint64>(response.body.size());
    if (file.write(response.body.data(), size) != size || !file.flush()) {
        return false;
    }
    if (!IsReplaceableTarget(target)) {
        TellRefusedTarget(target);
        return false;
    }
    // Readable by the user like any file the program writes.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // The copy carries the server's time, which the next request compares.
    if (response.lastModified > 0)
        file.setFileTime(QDateTime::fromSecsSinceEpoch(response.lastModified),
                         QFileDevice::FileModificationTime);
    if (::rename(QFile::encodeName(file.fileName()).constData(), target.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

} // namespace brivana
