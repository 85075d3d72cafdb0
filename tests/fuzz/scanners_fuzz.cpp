// Feeds arbitrary bytes to the page decoder and the scanners, the way a
// hostile or broken page would reach them.
#include "web/page_decode.h"
#include "web/scanners.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace brivana;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // First byte picks the content type, second splits keyword from page.
    static const char* const kTypes[] = {"", "text/html; charset=utf-8",
                                         "text/html; charset=iso-8859-1", "text/html"};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t split = std::min<size_t>(data[1] % 16, bytes.size());
    const QString keyword = DecodePageBytes(bytes.substr(0, split), "");
    const QString page = DecodePageBytes(bytes.substr(split), kTypes[data[0] % 4]);

    static const QString delims[] = {">", "<", "(", ":"};
    const QString& open = delims[data[0] / 4 % 4];
    const QString& close = delims[data[0] / 16 % 4];
    const QString value = ExtractAfter(page, keyword, open, close);
    const QString letters = ExtractLettersAfter(page, keyword, open, close);
    if (!letters.isEmpty() && HasNonLetter(letters))
        __builtin_trap(); // an accepted candidate is letters and spaces only
    const QString reversed = ReverseText(page);
    if (!reversed.isEmpty() && ReverseText(reversed).size() != reversed.size())
        __builtin_trap();
    (void)value;
    return 0;
}
