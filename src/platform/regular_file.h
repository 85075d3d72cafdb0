#pragma once
// Reading a file that the program is given but does not write itself (the
// site configuration, the downloaded advert): only a regular file is read,
// and never more than a given number of bytes, whatever size it claims.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivana {

enum class FileRead {
    Ok,
    Missing,    // nothing at the path
    NotRegular, // a directory, a pipe, a device or a socket (links are followed)
    TooLarge,   // more than the limit: nothing is handed back
    Unreadable, // it exists but cannot be opened or read
};

// Reads the file at `path` into `bytes` when it is a regular file of at most
// `maxBytes` bytes. The kind is checked before opening and again on the
// opened file, which is opened without blocking, so a pipe or a device never
// holds the caller; at most maxBytes + 1 bytes are ever read.
inline FileRead ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
    if (!S_ISREG(st.st_mode))
        return FileRead::NotRegular;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = FileRead::NotRegular;
    } else {
        // Sized by what the file claims, grown when it holds more.
        QByteArray data(std::clamp<qint64>(st.st_size, 0, maxBytes) + 1, Qt::Uninitialized);
        qint64 total = 0;
        while (total <= maxBytes) {
            if (total == data.size())
                data.resize(qMin<qint64>(data.size() * 2, maxBytes + 1));
            const ssize_t n = ::read(fd, data.data() + total, size_t(data.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = FileRead::Unreadable;
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        if (result == FileRead::Ok && total > maxBytes)
            result = FileRead::TooLarge;
        if (result == FileRead::Ok) {
            data.truncate(total);
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return result;
}

} // namespace brivana
