#pragma once
// Keyring over the desktop's secret store (QtKeychain). Each call starts the
// store's job and returns; the job's end calls back through the event loop.
// Secrets never fall back to a file in the clear.
#include "platform/keyring.h"

namespace brivana {

class SecretKeyring : public Keyring {
  public:
    // Entries are filed under this service name.
    static constexpr const char* kService = "Brivana";

    void write(const QString& key, const QString& secret, Done done) override;
    void read(const QString& key, ReadDone done) override;
    void remove(const QString& key, Done done) override;
};

} // namespace brivana
