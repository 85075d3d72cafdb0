#pragma once
// Integer arithmetic of the docking code: 16-bit for values made of the
// screen metrics alone, 32-bit wherever a window rectangle takes part. A
// result that does not fit its width is an overflow, which ends the step of
// the arrangement it happens in.
#include "platform/round_half_even.h"

#include <cstdint>
#include <exception>

namespace brivana::docking {

struct Overflow : std::exception {
    const char* what() const noexcept override { return "integer overflow"; }
};

inline int16_t to16(int64_t v) {
    if (v < INT16_MIN || v > INT16_MAX)
        throw Overflow{};
    return static_cast<int16_t>(v);
}

inline int32_t to32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX)
        throw Overflow{};
    return static_cast<int32_t>(v);
}

inline int16_t add16(int16_t a, int16_t b) {
    return to16(int64_t{a} + b);
}
inline int16_t sub16(int16_t a, int16_t b) {
    return to16(int64_t{a} - b);
}
inline int16_t mul16(int16_t a, int16_t b) {
    return to16(int64_t{a} * b);
}
inline int32_t add32(int32_t a, int32_t b) {
    return to32(int64_t{a} + b);
}
inline int32_t sub32(int32_t a, int32_t b) {
    return to32(int64_t{a} - b);
}

// A fractional value to the nearest integer, a half going to the even neighbour.
inline int64_t roundHalfEven(double v) {
    const double r = RoundHalfEven(v);
    if (!(r >= -9.2e18 && r <= 9.2e18))
        throw Overflow{};
    return static_cast<int64_t>(r);
}

} // namespace brivana::docking
