#pragma once
// Keyring over the desktop's secret store (QtKeychain). Every call runs the
// store's job to its end in a nested event loop, so the caller sees a plain
// blocking call; a store that does not answer within the time-out counts as
// unavailable. Secrets never fall back to a file in the clear.
#include "platform/keyring.h"

#include <chrono>

namespace brivana {

class SecretKeyring : public Keyring {
  public:
    // Entries are filed under this service name.
    static constexpr const char* kService = "Brivana";
    static constexpr std::chrono::milliseconds kTimeout{10'000};

    explicit SecretKeyring(std::chrono::milliseconds timeout = kTimeout);

    Status write(const QString& key, const QString& secret) override;
    Status read(const QString& key, QString& secret) override;
    Status remove(const QString& key) override;

  private:
    std::chrono::milliseconds timeout_;
};

} // namespace brivana
