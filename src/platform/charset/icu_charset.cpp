/*
 * Decodes bytes from a character set named by label through ICU. It opens a converter by name,
 * optionally checks that the converter reads printable ASCII as itself, then converts all the
 * bytes into a QString sized at two UTF-16 units per byte.
 */
#include "platform/charset/icu_charset.h"

#include <unicode/ucnv.h>

#include <climits>
#include <memory>
#include <string>

namespace brivana {

namespace {

struct CloseConverter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// Decodes all of `bytes`; no value on an error of ICU's own.
std::optional<QString> Convert(UConverter* converter, std::string_view bytes) {
    // Keeps bytes.size() * 2 + 1 within the int32_t that ucnv_toUChars takes: INT_MAX / 2 bytes
    // give exactly INT_MAX.
    if (bytes.size() > size_t(INT_MAX) / 2)
        return std::nullopt;
    // The same converter may already have decoded the ASCII probe, so its state is cleared first.
    ucnv_reset(converter);
    // A byte never gives more than two UTF-16 units in the sets ICU ships.
    QString out(qsizetype(bytes.size() * 2 + 1), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                      bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // length counts the UTF-16 units written; the uninitialised rest of the buffer is dropped.
    out.truncate(length);
    return out;
}

// The probe is the 95 printable bytes 0x20 to 0x7E.
bool ReadsAsciiAsItself(UConverter* converter) {
    std::string probe;
    for (char c = 0x20; c < 0x7F; ++c)
        probe += c;
    const auto text = Convert(converter, probe);
    return text && *text == QLatin1String(probe.data(), qsizetype(probe.size()));
}

} // namespace

std::optional<QString> DecodeCharset(std::string_view label, std::string_view bytes,
                                     bool asciiCompatible) {
    if (label.empty() || label.size() > 64)
        return std::nullopt;
    const std::string name(label);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    if (asciiCompatible && !ReadsAsciiAsItself(converter.get()))
        return std::nullopt;
    return Convert(converter.get(), bytes);
}

} // namespace brivana
