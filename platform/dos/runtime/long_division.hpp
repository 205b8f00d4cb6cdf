#pragma once

#include <cstdint>

// 64-bit division as the compiler calls it for 32-bit code (__udivdi3 and
// the rest): the library that holds it elsewhere is protected-mode code, so
// the MS-DOS program brings its own. Division by zero is the caller's fault,
// as for the built-in operator; it gives a quotient of all ones here.
namespace tunepeek::dos {

struct unsigned_quotient {
    std::uint64_t quotient;
    std::uint64_t remainder;
};
unsigned_quotient divide_unsigned(std::uint64_t dividend, std::uint64_t divisor);

struct signed_quotient {
    std::int64_t quotient;   // rounded toward zero
    std::int64_t remainder;  // the dividend's sign
};
signed_quotient divide_signed(std::int64_t dividend, std::int64_t divisor);

}  // namespace tunepeek::dos
