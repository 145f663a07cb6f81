// The accurate path of exp, sin and cos, and the reduction of large
// arguments modulo pi/2, on the bits of the extended format: fixed-point
// arithmetic on 32-bit limbs (products in uint64_t, no 128-bit integers, no
// floating point), so it computes the same on every platform.
//
// A fixed-point number has kLimbs limbs, most significant first: limb 0 is
// the units limb and limbs 1..9 hold 288 fraction bits. Products and
// quotients truncate; each truncation errs by less than 2^-284. The Taylor
// series below sum at most 64 terms, so exp, sin and cos of the reduced
// argument come out with absolute error below 2^-276, and the rounding to the
// extended format is certain unless the result lies within 2^-270 (relative
// to its ulp, within 2^-200 of an ulp) of a midpoint between two extended
// numbers. No argument of the extended format is known to come anywhere near
// that close: the hardest cases for a 64-bit significand need of the order of
// 64 + 70 bits. Should it ever happen, `decided` reports it and the nearest of
// the two candidates by the 288-bit value is returned.
//
// The reduction keeps 288 bits after the point of x*2/pi, for every finite
// x; the closest an extended number comes to a multiple of pi/2 is above
// 2^-76 (reduction_tables.hpp), so r keeps more than 200 significant bits.

#include "elementary/accurate.hpp"

#include <cstdint>

#include "elementary/accurate_tables.hpp"
#include "elementary/reduction_tables.hpp"

namespace elementary {
namespace {

using extended::Bits;
using extended::kBias;
using extended::kExponentMask;

constexpr int kLimbs = AccurateLimbs;
constexpr int kFracBits = 32 * (kLimbs - 1);  // 288
// The approximations passed to RoundFixed are within 2^(kErrorBit - 288) of
// the exact value.
constexpr int kErrorBit = 18;

struct Fixed {
    uint32_t w[kLimbs];
};

Fixed FixedFromWords(const uint32_t* words) {
    Fixed f;
    for (int i = 0; i < kLimbs; ++i) f.w[i] = words[i];
    return f;
}

Fixed FixedFromInt(uint32_t v) {
    Fixed f = {};
    f.w[0] = v;
    return f;
}

bool IsZero(const Fixed& a) {
    for (uint32_t w : a.w)
        if (w != 0) return false;
    return true;
}

bool Less(const Fixed& a, const Fixed& b) {
    for (int i = 0; i < kLimbs; ++i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
    return false;
}

void AddTo(Fixed& a, const Fixed& b) {
    uint64_t carry = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        const uint64_t s = uint64_t{a.w[i]} + b.w[i] + carry;
        a.w[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
}

// a -= b, for a >= b.
void SubFrom(Fixed& a, const Fixed& b) {
    uint64_t borrow = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        const uint64_t d = uint64_t{a.w[i]} - b.w[i] - borrow;
        a.w[i] = static_cast<uint32_t>(d);
        borrow = (d >> 32) & 1;
    }
}

// a * b truncated to 288 fraction bits (error below 2^-284); the integer
// digits of the product must fit in one limb.
Fixed Mul(const Fixed& a, const Fixed& b) {
    uint64_t col[kLimbs + 1] = {};
    for (int i = 0; i < kLimbs; ++i) {
        if (a.w[i] == 0) continue;
        for (int j = 0; j < kLimbs && i + j <= kLimbs; ++j) {
            const uint64_t p = uint64_t{a.w[i]} * b.w[j];
            const int c = i + j;
            col[c] += p & 0xffffffffu;
            if (c > 0) col[c - 1] += p >> 32;
        }
    }
    Fixed r;
    uint64_t carry = col[kLimbs] >> 32;
    for (int c = kLimbs - 1; c >= 0; --c) {
        const uint64_t s = col[c] + carry;
        r.w[c] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    return r;
}

void MulSmall(Fixed& a, uint32_t m) {
    uint64_t carry = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        const uint64_t p = uint64_t{a.w[i]} * m + carry;
        a.w[i] = static_cast<uint32_t>(p);
        carry = p >> 32;
    }
}

// a /= d, truncated (error below 2^-288).
void DivSmall(Fixed& a, uint32_t d) {
    uint64_t rem = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const uint64_t cur = (rem << 32) | a.w[i];
        a.w[i] = static_cast<uint32_t>(cur / d);
        rem = cur % d;
    }
}

// Bit access on a big integer of n limbs, most significant limb first; bit 0
// is the least significant bit of limbs[n-1]. Bits outside are zero.
uint32_t LimbAt(const uint32_t* limbs, int n, int index) {
    return (index >= 0 && index < n) ? limbs[n - 1 - index] : 0;
}

uint32_t Bits32(const uint32_t* limbs, int n, int low) {
    const int index = low >> 5;  // floor division (arithmetic shift)
    const int shift = low & 31;
    const uint64_t pair = (uint64_t{LimbAt(limbs, n, index + 1)} << 32) | LimbAt(limbs, n, index);
    return static_cast<uint32_t>(pair >> shift);
}

uint64_t Bits64(const uint32_t* limbs, int n, int low) {
    return (uint64_t{Bits32(limbs, n, low + 32)} << 32) | Bits32(limbs, n, low);
}

bool BitAt(const uint32_t* limbs, int n, int bit) { return (Bits32(limbs, n, bit) & 1u) != 0; }

int TopBit(const uint32_t* limbs, int n) {
    for (int i = 0; i < n; ++i) {
        if (limbs[i] == 0) continue;
        int b = 31;
        while (((limbs[i] >> b) & 1u) == 0) --b;
        return 32 * (n - 1 - i) + b;
    }
    return -1;
}

// |x| as a fixed-point number (bits below 2^-288 are dropped).
Fixed FixedFromBits(Bits x) {
    const int biased = x.signExponent & kExponentMask;
    const int e = (biased == 0 ? 1 : biased) - kBias - 63;  // |x| = mantissa * 2^e
    uint64_t m = x.significand;
    int offset = e + kFracBits;  // bit index of the mantissa's lowest bit
    if (offset < 0) {
        m = (-offset >= 64) ? 0 : (m >> -offset);
        offset = 0;
    }
    Fixed f = {};
    const int index = offset >> 5;
    const int shift = offset & 31;
    const uint32_t lo = static_cast<uint32_t>(m);
    const uint32_t hi = static_cast<uint32_t>(m >> 32);
    const uint32_t parts[3] = {
        lo << shift,
        (hi << shift) | (shift ? lo >> (32 - shift) : 0u),
        shift ? hi >> (32 - shift) : 0u,
    };
    for (int k = 0; k < 3; ++k) {
        const int limb = kLimbs - 1 - (index + k);
        if (limb >= 0 && limb < kLimbs) f.w[limb] = parts[k];
    }
    return f;
}

// Rounds v * 2^scale (v within 2^(kErrorBit - 288) of the exact value, which
// is never a midpoint) to the nearest extended number, subnormals included.
AccurateResult RoundFixed(const Fixed& v, int scale, bool negative) {
    const int top = TopBit(v.w, kLimbs);
    const int valueExp = top - kFracBits + scale;  // v*2^scale in [2^valueExp, 2^(valueExp+1))
    int ulpExp = valueExp - 63;
    if (ulpExp < -16445) ulpExp = -16445;
    const int u = ulpExp - scale + kFracBits;  // bit index of the ulp in v
    uint64_t n = Bits64(v.w, kLimbs, u);
    const bool half = BitAt(v.w, kLimbs, u - 1);
    bool decided = false;
    for (int bit = u - 2; bit > kErrorBit + (half ? 0 : 1) && !decided; --bit)
        decided = BitAt(v.w, kLimbs, bit) == half;
    if (half) {
        if (n == ~uint64_t{0}) {
            n = uint64_t{1} << 63;
            ++ulpExp;
        } else {
            ++n;
        }
    }
    uint16_t signExp;
    if (n < (uint64_t{1} << 63)) {
        signExp = 0;  // subnormal (or zero): value n * 2^-16445
    } else {
        signExp = static_cast<uint16_t>(ulpExp + 63 + kBias);
    }
    if (negative) signExp |= 0x8000;
    return {{n, signExp}, decided};
}

// Taylor series of exp(d) (negative: exp(-d)), 0 <= d <= 1/2.
Fixed ExpSeries(const Fixed& d, bool negative) {
    Fixed pos = FixedFromInt(1);
    Fixed neg = {};
    Fixed term = FixedFromInt(1);
    for (uint32_t n = 1;; ++n) {
        term = Mul(term, d);
        DivSmall(term, n);
        if (IsZero(term)) break;
        AddTo((negative && (n & 1)) ? neg : pos, term);
    }
    SubFrom(pos, neg);
    return pos;
}

// Taylor series of sin(r) and cos(r), 0 <= r <= 1.
void SinCosSeries(const Fixed& r, Fixed& s, Fixed& c) {
    Fixed sp = {}, sn = {}, cp = FixedFromInt(1), cn = {};
    Fixed term = FixedFromInt(1);
    for (uint32_t n = 1;; ++n) {
        term = Mul(term, r);
        DivSmall(term, n);
        if (IsZero(term)) break;
        switch (n & 3) {
            case 1: AddTo(sp, term); break;
            case 2: AddTo(cn, term); break;
            case 3: AddTo(sn, term); break;
            default: AddTo(cp, term); break;
        }
    }
    SubFrom(sp, sn);
    SubFrom(cp, cn);
    s = sp;
    c = cp;
}

// ax = k*pi/2 + r with quadrant = k mod 4; r = (negative ? -f : f), f >= 0,
// as a fixed-point number with absolute error below 2^-283.
struct FixedReduced {
    int quadrant;
    bool negative;
    Fixed f;
};

// The reduction takes 20 limbs (640 bits) of 2/pi: from the limb that holds
// bit E - 1 of 2/pi (x = m 2^E; the bits before add multiples of 4 to x 2/pi),
// or from the first, to at least bit E + 607. x 2/pi modulo 4 then errs by
// less than 2^(64 - 607) before the 288 bits after its point are taken.
constexpr int kTwoOverPiLimbs = 20;

// 32-bit limb i of the fraction bits of 2/pi (bits 32i + 1 to 32i + 32).
uint32_t TwoOverPiLimb(int i) {
    const uint64_t word = kTwoOverPiWords[i >> 1];
    return static_cast<uint32_t>((i & 1) ? word : word >> 32);
}

// ax <= b for non-negative extended numbers: their bits order as their values.
bool NotAbove(Bits ax, Bits b) {
    if (ax.signExponent != b.signExponent) return ax.signExponent < b.signExponent;
    return ax.significand <= b.significand;
}

FixedReduced ReduceFixed(Bits ax) {
    if (NotAbove(ax, kAccurateTables.piOver4Down)) return {0, false, FixedFromBits(ax)};
    const int e = (ax.signExponent & kExponentMask) - kBias - 63;  // ax = m * 2^e, -64 <= e <= 16320
    const uint32_t m[2] = {static_cast<uint32_t>(ax.significand >> 32), static_cast<uint32_t>(ax.significand)};
    // The window: limbs first .. first + 19 of 2/pi, W = their bits as an
    // integer, 2/pi = (high bits) + W 2^-(32 first + 640) + (below 2^-(32
    // first + 640)); first = 0 or the limb of bit e - 1.
    const int first = e >= 2 ? (e - 2) >> 5 : 0;
    // p = m * W (big-endian limbs).
    constexpr int kP = kTwoOverPiLimbs + 2;
    uint32_t p[kP] = {};
    for (int i = 1; i >= 0; --i) {
        uint64_t carry = 0;
        for (int j = kTwoOverPiLimbs - 1; j >= 0; --j) {
            const int k = i + j + 1;
            const uint64_t t = uint64_t{m[i]} * TwoOverPiLimb(first + j) + p[k] + carry;
            p[k] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        p[i] = static_cast<uint32_t>(carry);
    }
    // ax * 2/pi = p * 2^(e - 640 - 32 first) modulo 4: bit `units` of p has
    // weight 1 (units >= 608). The closest ax comes to a multiple of pi/2 is
    // above 2^-76 (reduction_tables.hpp): the 288 bits after the point leave r
    // more than 200 significant bits.
    const int units = 32 * (kTwoOverPiLimbs + first) - e;
    int quadrant = static_cast<int>(Bits32(p, kP, units) & 3u);
    Fixed frac = {};
    for (int i = 1; i < kLimbs; ++i) frac.w[i] = Bits32(p, kP, units - 32 * i);
    bool negative = false;
    if (BitAt(p, kP, units - 1)) {  // fraction >= 1/2: round k up, r < 0
        Fixed one = FixedFromInt(1);
        SubFrom(one, frac);
        frac = one;
        negative = true;
        quadrant = (quadrant + 1) & 3;
    }
    return {quadrant, negative, Mul(frac, FixedFromWords(kAccurateTables.piOver2Words))};
}

}  // namespace

AccurateResult AccurateExpCore(Bits x, int64_t k) {
    const bool negative = (x.signExponent & 0x8000) != 0;
    const Fixed ax = FixedFromBits(x);
    // k within one of x/ln2 (|k| <= 16447) keeps |x - k ln2| <= 0.35 + ln2/2;
    // with the sign of x, x - k ln2 = sign(x) (|x| - |k| ln2).
    Fixed kLn2 = FixedFromWords(kAccurateTables.ln2Words);
    MulSmall(kLn2, static_cast<uint32_t>(k < 0 ? -k : k));
    // x - k ln2 = sign(x) * (|x| - |k| ln2)
    Fixed d;
    bool dNegative;
    if (Less(ax, kLn2)) {
        d = kLn2;
        SubFrom(d, ax);
        dNegative = !negative;
    } else {
        d = ax;
        SubFrom(d, kLn2);
        dNegative = negative;
    }
    return RoundFixed(ExpSeries(d, dNegative), static_cast<int>(k), false);
}

AccurateResult AccurateSinCosCore(Bits x, bool cosine) {
    const bool negative = (x.signExponent & 0x8000) != 0;
    const FixedReduced red = ReduceFixed({x.significand, static_cast<uint16_t>(x.signExponent & kExponentMask)});
    Fixed s, c;
    SinCosSeries(red.f, s, c);
    const int sel = red.quadrant + (cosine ? 1 : 0);
    const bool useCos = (sel & 1) != 0;
    bool flip = (sel & 2) != 0;
    if (!useCos && red.negative) flip = !flip;
    if (!cosine && negative) flip = !flip;
    return RoundFixed(useCos ? c : s, 0, flip);
}

AccurateResult AccurateRound(const uint32_t (&limbs)[AccurateLimbs], int scale, bool negative) {
    return RoundFixed(FixedFromWords(limbs), scale, negative);
}

}  // namespace elementary
