// The 64-bit-word versions of the 128-bit helpers (the code compilers
// without a 128-bit integer use) against the native 128-bit arithmetic.

#include <gtest/gtest.h>

#include <random>

#include "extended/uint128.hpp"

namespace {

using extended::U128;

#if defined(EXTENDED_HAVE_INT128)

using Native = unsigned __int128;
using extended::ToNative;

// Builds 128-bit values from 64-bit halves and checks each portable helper against the same
// expression in unsigned __int128, counting mismatches over the whole run.
TEST(Uint128, PortableOperationsMatchNative) {
    std::mt19937_64 rng(31);
    const std::uint64_t edges[] = {0, 1, 2, 0x7fffffffffffffffu, 0x8000000000000000u, 0x8000000000000001u,
                                   0xffffffff00000000u, 0x00000000ffffffffu, ~std::uint64_t{0} - 1, ~std::uint64_t{0}};
    // Every third index draws a boundary value; the others shift a random word right by 0..63
    // bits, so both short and long words occur. Because i, i+1 and i+2 are consecutive, exactly
    // one of a, b and c is a boundary value, and d0 follows a.
    const auto pick = [&](int i) { return i % 3 == 0 ? edges[rng() % std::size(edges)] : rng() >> (rng() % 64); };
    int mismatches = 0;
    const auto expect = [&](bool ok, const char* what) {
        // Only the first ten mismatches are printed; all of them are counted.
        if (!ok && ++mismatches <= 10) ADD_FAILURE() << what;
    };
    namespace portable = extended::portable;
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t a = pick(i), b = pick(i + 1), c = pick(i + 2), d0 = pick(i);
        const U128 x{a, b}, y{c, d0};
        // Shift counts cover 0..127, so they cross the 64-bit word boundary.
        const unsigned s = static_cast<unsigned>(rng() % 128);
        const std::uint64_t carry = rng() & 1;
        expect(ToNative(portable::Mul64(a, c)) == static_cast<Native>(a) * c, "Mul64");
        expect(ToNative(portable::Add(x, y, carry)) == ToNative(x) + ToNative(y) + carry, "Add");
        expect(ToNative(portable::Sub(x, y)) == ToNative(x) - ToNative(y), "Sub");
        expect(ToNative(portable::ShiftRight(x, s)) == ToNative(x) >> s, "ShiftRight");
        expect(ToNative(portable::ShiftLeft(x, s)) == ToNative(x) << s, "ShiftLeft");
        // Division by a normalized divisor with hi < d.
        const std::uint64_t d = c | (std::uint64_t{1} << 63);
        const std::uint64_t hi = a % d;
        const auto qr = extended::DivideByNormalizedPortable(hi, b, d);
        const Native n = (static_cast<Native>(hi) << 64) | b;
        expect(qr.quotient == static_cast<std::uint64_t>(n / d) && qr.remainder == static_cast<std::uint64_t>(n % d),
               "DivideByNormalizedPortable");
        const auto fast = extended::DivideByNormalized(hi, b, d);
        expect(fast.quotient == qr.quotient && fast.remainder == qr.remainder, "DivideByNormalized");
    }
    EXPECT_EQ(mismatches, 0);
}

#else

TEST(Uint128, NeedsANative128BitInteger) { GTEST_SKIP() << "no unsigned __int128 to compare with"; }

#endif

}  // namespace
