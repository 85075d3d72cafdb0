// Feeds arbitrary bytes to the site configuration reader.
#include "app/site_config.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const brivana::SiteConfig config = brivana::ParseSiteConfig(bytes);
    (void)config;
    return 0;
}
