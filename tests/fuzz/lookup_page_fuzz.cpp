// Feeds arbitrary bytes to the reader of the symbol look-up page, the way a
// hostile or broken page would reach it.
#include "control_panel/control_panel.h"
#include "web/page_decode.h"
#include "web/scanners.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace brivana;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks how the page declares its characters.
    static const char* const kTypes[] = {"", "text/html; charset=utf-8",
                                         "text/html; charset=iso-8859-1", "text/html"};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString page = DecodePageBytes(bytes, kTypes[data[0] % 4]);
    const LookupFindings found = ReadLookupPage(page);
    // The market is letters and spaces only, and both findings come from the
    // page: neither can be longer than it.
    if (!found.market.isEmpty() && HasNonLetter(found.market))
        __builtin_trap();
    if (found.market.size() > page.size() || found.name.size() > page.size())
        __builtin_trap();
    return 0;
}
