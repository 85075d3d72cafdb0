#pragma once
#include <QString>

namespace brivana {

// The desktop's secret store. Calls block until the store answers or a
// time-out passes; Unavailable covers both "no keyring" and "no answer".
class Keyring {
  public:
    enum class Status { Ok, NotFound, Unavailable };
    virtual ~Keyring() = default;
    virtual Status write(const QString& key, const QString& secret) = 0;
    virtual Status read(const QString& key, QString& secret) = 0;
    virtual Status remove(const QString& key) = 0;
};

} // namespace brivana
