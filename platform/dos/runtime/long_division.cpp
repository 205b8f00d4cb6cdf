#include "platform/dos/runtime/long_division.hpp"

namespace tunepeek::dos {

unsigned_quotient divide_unsigned(std::uint64_t dividend, std::uint64_t divisor) {
    // Both within 32 bits, as nearly every division here is: one divide instruction.
    if ((dividend | divisor) >> 32 == 0 && divisor != 0) {
        const auto n = static_cast<std::uint32_t>(dividend), d = static_cast<std::uint32_t>(divisor);
        return {n / d, n % d};
    }
    // Long division, one bit at a time: only shifts, subtractions and comparisons.
    std::uint64_t quotient = 0, remainder = 0;
    for (int bit = 63; bit >= 0; --bit) {
        remainder = remainder << 1 | (dividend >> bit & 1);
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return {quotient, remainder};
}

signed_quotient divide_signed(std::int64_t dividend, std::int64_t divisor) {
    // Magnitudes in unsigned arithmetic, so that the smallest value has one too.
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
    };
    const auto [quotient, remainder] = divide_unsigned(magnitude(dividend), magnitude(divisor));
    const auto with_sign = [](std::uint64_t v, bool negative) {
        return static_cast<std::int64_t>(negative ? ~v + 1 : v);
    };
    return {with_sign(quotient, (dividend < 0) != (divisor < 0)), with_sign(remainder, dividend < 0)};
}

}  // namespace tunepeek::dos
