// Built in the software extended type's builds (x86-64 and arm64): the
// software type's ladder, whose ExtExp, ExtSinOfDouble and ExtCosOfDouble try
// the double-double first path rounded on the bits, against its 128-bit
// integer path alone (Int128Exp, Int128Sin, Int128Cos), which the x87 build's
// tests hold to MPFR.
// Arguments: the run's exponents and their doubles, the whole first-path
// range by exponent and sign, x next to the ends of the ranges, and the
// run's time levels with doubles around them; and the batch entries on the
// same arguments against the scalar ones. Prints the counts and how many
// calls the first path decided; exits 0 if every result has the 128-bit
// path's bits and the first path decided nearly every call.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "elementary/elementary.hpp"
#include "elementary/first.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/int128.hpp"
#include "elementary/soft_round.hpp"

namespace {

std::mt19937_64 rng(71);

double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(rng() >> 11) * 0x1p-53); }

// A random extended number with all 64 significand bits: m 2^(e-63).
Ext RandomExt(int e, bool negative) {
    const uint64_t m = rng() | 0x8000000000000000u;
    return Ext::FromBits(m, static_cast<uint16_t>((e + 16383) | (negative ? 0x8000 : 0)));
}

bool SameBits(Ext a, extended::Bits b) { return a.significand == b.significand && a.signExponent == b.signExponent; }

long mismatches = 0, calls = 0, firstDecided = 0;
std::vector<Ext> expArguments;
std::vector<double> timeArguments;

void CheckExp(Ext x) {
    ++calls;
    expArguments.push_back(x);
    const extended::Outcome expected = elementary::Int128Exp({x.significand, x.signExponent});
    if (!SameBits(ExtExp(x), expected.value)) {
        ++mismatches;
        std::printf("exp mismatch: %016llx %04x\n", static_cast<unsigned long long>(x.significand), x.signExponent);
    }
}

void CheckSinCos(double t) {
    timeArguments.push_back(t);
    for (bool cosine : {false, true}) {
        ++calls;
        const Ext e{t};
        const extended::Outcome expected =
            cosine ? elementary::Int128Cos({e.significand, e.signExponent}) : elementary::Int128Sin({e.significand, e.signExponent});
        const Ext ours = cosine ? ExtCosOfDouble(t) : ExtSinOfDouble(t);
        if (!SameBits(ours, expected.value)) {
            ++mismatches;
            std::printf("%s mismatch: %a\n", cosine ? "cos" : "sin", t);
        }
        extended::Bits rounded;
        if (std::fabs(t) >= 0x1p-32 && std::fabs(t) < 256.0 &&
            elementary::FirstRoundsToBits(elementary::FirstSinCosSplit(t, cosine), &rounded))
            ++firstDecided;
    }
}

// The batch entries on the same arguments, in batches of every length from 0
// to 37 in turn: each result the scalar entry's, nothing written past the
// batch.
void CheckBatches() {
    std::vector<Ext> out(40);
    const Ext guard = Ext::FromBits(0x123456789abcdef0u, 0x4321);
    for (std::size_t at = 0, length = 0; at < expArguments.size(); at += length, length = (length + 1) % 38) {
        const int n = static_cast<int>(std::min(length, expArguments.size() - at));
        out[static_cast<std::size_t>(n)] = guard;
        ExtExpEach(expArguments.data() + at, out.data(), n);
        for (int k = 0; k < n; ++k) {
            const Ext want = ExtExp(expArguments[at + static_cast<std::size_t>(k)]);
            if (!SameBits(out[static_cast<std::size_t>(k)], {want.significand, want.signExponent})) ++mismatches;
        }
        if (!SameBits(out[static_cast<std::size_t>(n)], {guard.significand, guard.signExponent})) ++mismatches;
    }
    for (const bool cosine : {false, true}) {
        for (std::size_t at = 0, length = 0; at < timeArguments.size(); at += length, length = (length + 1) % 38) {
            const int n = static_cast<int>(std::min(length, timeArguments.size() - at));
            out[static_cast<std::size_t>(n)] = guard;
            (cosine ? ExtCosOfDoubleEach : ExtSinOfDoubleEach)(timeArguments.data() + at, out.data(), n);
            for (int k = 0; k < n; ++k) {
                const double t = timeArguments[at + static_cast<std::size_t>(k)];
                const Ext want = cosine ? ExtCosOfDouble(t) : ExtSinOfDouble(t);
                if (!SameBits(out[static_cast<std::size_t>(k)], {want.significand, want.signExponent})) ++mismatches;
            }
            if (!SameBits(out[static_cast<std::size_t>(n)], {guard.significand, guard.signExponent})) ++mismatches;
        }
    }
}

}  // namespace

int main() {
    long expFirst = 0, expCalls = 0;
    for (int i = 0; i < 400000; ++i) {
        Ext x;
        switch (i % 4) {
            case 0: x = Ext{Uniform(1.0, 6.3)} + RandomExt(-60, false); break;   // the run's S' and 2 S'
            case 1: x = RandomExt(static_cast<int>(rng() % 72) - 63, rng() & 1); break;  // 2^-63 .. 2^9
            case 2: x = RandomExt(static_cast<int>(rng() % 8) + 1, rng() & 1); break;
            default: x = RandomExt((rng() & 1) ? 8 : -64, rng() & 1); break;  // the ends and beyond
        }
        CheckExp(x);
        ++expCalls;
        const unsigned biased = x.signExponent & 0x7fffu;
        if (biased >= 16383 - 63 && biased < 16383 + 9) {
            const int e = static_cast<int>(biased) - 16383;
            const double sign = (x.signExponent & 0x8000) ? -1.0 : 1.0;
            const double xh = sign * std::ldexp(static_cast<double>(x.significand >> 11), e - 52);
            const double xl = sign * std::ldexp(static_cast<double>(x.significand & 0x7ff), e - 63);
            extended::Bits rounded;
            if (elementary::FirstRoundsToBits(elementary::FirstExpSplit(xh, xl), &rounded)) ++expFirst;
        }
    }
    long trigCalls = calls;
    for (int level = 400; level <= 800; ++level) {
        const double t = level * (3.14159265359 / 800.0);
        CheckSinCos(t);
        CheckSinCos(std::nextafter(t, 0.0));
    }
    for (int i = 0; i < 100000; ++i) CheckSinCos((i % 2) ? Uniform(-255.0, 255.0) : Uniform(1.5707, 3.1416));
    trigCalls = calls - trigCalls;
    CheckBatches();
    std::printf("calls %ld, mismatches %ld; first path decided: exp %ld of %ld, sin and cos %ld of %ld (fused %s)\n",
                calls, mismatches, expFirst, expCalls, firstDecided, trigCalls,
                elementary::gFirstPathUsesFma ? "yes" : "no");
    const bool mostlyFirst = expFirst > expCalls / 2 && firstDecided > trigCalls * 99 / 100;
    return mismatches == 0 && mostlyFirst ? 0 : 1;
}
