// Prints one of the two files of the elementary functions' tables as exact
// hex literals, computed with MPFR: `first`, elementary/first_tables.cpp (the
// double-double first path's tables, both builds), or `x87`,
// elementary/x87_tables.cpp (the x87 short path's and path in pairs'). The
// tests elementary_first_tables_match and elementary_x87_tables_match run
// this program and compare its output with the files, so every table entry
// is checked bit for bit.
//
// Usage: elementary_generate_tables first > elementary/first_tables.cpp
//        elementary_generate_tables x87 > elementary/x87_tables.cpp

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr mpfr_prec_t kWork = 1200;

std::string Hex(long double v) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, sizeof(long double));
    uint64_t mant;
    uint16_t se;
    std::memcpy(&mant, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    const bool neg = (se & 0x8000) != 0;
    const int e = static_cast<int>(se & 0x7fff) - 16383;
    if (mant == 0) return neg ? "-0.0L" : "0.0L";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s0x1.%016llxp%+dL", neg ? "-" : "",
                  static_cast<unsigned long long>(mant << 1), e);
    return buf;
}

// A double as an exact hex literal.
std::string HexD(double v) {
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// v rounded (or truncated) to `bits` significant bits, as a long double.
long double Round(const mpfr_t v, int bits, mpfr_rnd_t mode) {
    mpfr_t t;
    mpfr_init2(t, bits);
    mpfr_set(t, v, mode);
    const long double r = mpfr_get_ld(t, MPFR_RNDN);
    mpfr_clear(t);
    return r;
}

// Splits v into `n` pieces of bits[i] significant bits each (truncated), the
// last piece rounded to its bits[n-1].
void Pieces(const mpfr_t v, const int* bits, int n, long double* out) {
    mpfr_t rem, p;
    mpfr_init2(rem, kWork);
    mpfr_init2(p, kWork);
    mpfr_set(rem, v, MPFR_RNDN);
    for (int i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        out[i] = Round(rem, bits[i], last ? MPFR_RNDN : MPFR_RNDZ);
        mpfr_set_ld(p, out[i], MPFR_RNDN);
        mpfr_sub(rem, rem, p, MPFR_RNDN);
    }
    mpfr_clear(rem);
    mpfr_clear(p);
}

// Hi/lo pair of v: hi = RN64(v), lo = RN53(v - hi); hi is printed as two
// pieces of at most 32 significant bits each: hi rounded to 32 bits and the
// (exact) difference, as a Veltkamp split would give, so that products of a
// piece with a 32-bit number are exact.
// v = hi + lo + d: hi rounded to a double, lo the remainder rounded to a
// double (|d| <= 2^-106 |v|).
void DoubleDouble(const mpfr_t v, double* hi, double* lo) {
    mpfr_t rem;
    mpfr_init2(rem, kWork);
    *hi = mpfr_get_d(v, MPFR_RNDN);
    mpfr_sub_d(rem, v, *hi, MPFR_RNDN);
    *lo = mpfr_get_d(rem, MPFR_RNDN);
    mpfr_clear(rem);
}

void Pair(const mpfr_t v, long double* h1, long double* h2, long double* lo) {
    mpfr_t rem, p;
    mpfr_init2(rem, kWork);
    mpfr_init2(p, kWork);
    const long double hi = mpfr_get_ld(v, MPFR_RNDN);
    mpfr_set_ld(p, hi, MPFR_RNDN);
    mpfr_sub(rem, v, p, MPFR_RNDN);
    *lo = mpfr_get_d(rem, MPFR_RNDN);
    *h1 = Round(p, 32, MPFR_RNDN);
    *h2 = hi - *h1;
    mpfr_clear(rem);
    mpfr_clear(p);
}

// The first path's tables.
void PrintFirstTables(mpfr_t b, mpfr_t c) {
    std::printf("const double kInvFactorialD[kInvFactorialCount] = {\n");
    for (int n = 0; n < 16; ++n) {
        mpfr_fac_ui(b, n, MPFR_RNDN);
        mpfr_ui_div(b, 1, b, MPFR_RNDN);
        std::printf("    %s,  // 1/%d!\n", HexD(mpfr_get_d(b, MPFR_RNDN)).c_str(), n);
    }
    std::printf("};\n\n");

    std::printf("const DoubleDouble kFirstExpTable[256] = {\n");
    for (int j = 0; j < 256; ++j) {
        mpfr_set_ui(b, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 256, MPFR_RNDN);
        mpfr_exp2(b, b, MPFR_RNDN);
        double hi, lo;
        DoubleDouble(b, &hi, &lo);
        std::printf("    {%s, %s},\n", HexD(hi).c_str(), HexD(lo).c_str());
    }
    std::printf("};\n\n");

    std::printf("const FirstSinCosEntry kFirstSinCosTable[kFirstSinCosTableSize] = {\n");
    for (int j = 0; j < 512; ++j) {
        mpfr_const_pi(b, MPFR_RNDN);
        mpfr_mul_ui(b, b, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 1024, MPFR_RNDN);
        mpfr_sin_cos(b, c, b, MPFR_RNDN);
        double sh, sl, ch, cl;
        DoubleDouble(b, &sh, &sl);
        DoubleDouble(c, &ch, &cl);
        std::printf("    {{%s, %s, %s, %s}},\n", HexD(sh).c_str(), HexD(sl).c_str(), HexD(ch).c_str(), HexD(cl).c_str());
    }
    std::printf("};\n\n");
}

// The x87 short path's and path in pairs' tables.
void PrintX87Tables(mpfr_t a, mpfr_t b, mpfr_t c) {
    std::printf("const long double kInvFactorial[kInvFactorialCount] = {\n");
    for (int n = 0; n < 16; ++n) {
        mpfr_fac_ui(b, n, MPFR_RNDN);
        mpfr_ui_div(b, 1, b, MPFR_RNDN);
        std::printf("    %s,  // 1/%d!\n", Hex(mpfr_get_ld(b, MPFR_RNDN)).c_str(), n);
    }
    std::printf("};\n\n");

    // ---- exp
    mpfr_const_log2(a, MPFR_RNDN);
    mpfr_div_ui(a, a, 256, MPFR_RNDN);
    long double ln2p[4];
    const int ln2Bits[] = {41, 23, 32, 53};
    Pieces(a, ln2Bits, 4, ln2p);
    std::printf("// ln2/256 = C1 + C2a + C2b + C3: 41, 23, 32 bits (truncated), then rounded to 53.\n");
    std::printf("const X87ExpConstants kX87Exp = {\n    %s,\n    %s,\n    %s,\n    %s,\n", HexD(ln2p[0]).c_str(),
                HexD(ln2p[1]).c_str(), HexD(ln2p[2]).c_str(), HexD(ln2p[3]).c_str());
    mpfr_ui_div(b, 1, a, MPFR_RNDN);
    std::printf("    %s,  // 256/ln2\n", Hex(mpfr_get_ld(b, MPFR_RNDN)).c_str());
    // Overflow threshold: largest x with RN(exp x) finite; zero threshold:
    // largest x with RN(exp x) = 0 (exp x < 2^-16446).
    mpfr_set_ui_2exp(b, 1, 65, MPFR_RNDN);
    mpfr_sub_ui(b, b, 1, MPFR_RNDN);
    mpfr_div_2ui(b, b, 64, MPFR_RNDN);  // 2 - 2^-64: largest finite plus half an ulp
    mpfr_log(b, b, MPFR_RNDN);
    mpfr_const_log2(c, MPFR_RNDN);
    mpfr_mul_ui(c, c, 16383, MPFR_RNDN);
    mpfr_add(b, b, c, MPFR_RNDN);
    std::printf("    %s,  // overflow threshold\n", Hex(Round(b, 64, MPFR_RNDD)).c_str());
    mpfr_const_log2(c, MPFR_RNDN);
    mpfr_mul_si(c, c, -16446, MPFR_RNDN);
    std::printf("    %s,  // zero threshold\n};\n\n", Hex(Round(c, 64, MPFR_RNDD)).c_str());

    std::printf("const X87ExpEntry kX87ExpTable[256] = {\n");
    for (int j = 0; j < 256; ++j) {
        mpfr_set_ui(b, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 256, MPFR_RNDN);
        mpfr_exp2(b, b, MPFR_RNDN);
        long double h1, h2, lo;
        Pair(b, &h1, &h2, &lo);
        std::printf("    {%s, %s, %s},\n", HexD(h1).c_str(), HexD(h2).c_str(), HexD(lo).c_str());
    }
    std::printf("};\n\n");

    // ---- sin, cos: the path in pairs
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_2ui(a, a, 1, MPFR_RNDN);
    long double pio2p[4];
    const int pio2Bits[] = {48, 32, 32, 64};
    Pieces(a, pio2Bits, 4, pio2p);
    std::printf("// pi/2 = P1 + P2a + P2b + P3: 48, 32, 32 bits (truncated), then rounded.\n");
    std::printf("const PairSinCosConstants kPairSinCos = {\n    %s,\n    %s,\n    %s,\n    %s,\n", HexD(pio2p[0]).c_str(),
                HexD(pio2p[1]).c_str(), HexD(pio2p[2]).c_str(), Hex(pio2p[3]).c_str());
    mpfr_ui_div(b, 2, a, MPFR_RNDN);
    mpfr_div_2ui(b, b, 1, MPFR_RNDN);
    std::printf("    %s,  // 2/pi\n", Hex(mpfr_get_ld(b, MPFR_RNDN)).c_str());
    mpfr_div_2ui(b, a, 1, MPFR_RNDN);
    std::printf("    %s,  // pi/4 rounded down\n};\n\n", Hex(Round(b, 64, MPFR_RNDD)).c_str());

    std::printf("const PairSinCosEntry kPairSinCosTable[kPairSinCosTableSize] = {\n");
    for (int j = 0; j < 203; ++j) {
        mpfr_set_ui(b, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 256, MPFR_RNDN);
        mpfr_sin_cos(b, c, b, MPFR_RNDN);
        long double s1, s2, sl, c1, c2, cl;
        Pair(b, &s1, &s2, &sl);
        Pair(c, &c1, &c2, &cl);
        std::printf("    {%s, %s, %s,\n     %s, %s, %s},\n", HexD(s1).c_str(), HexD(s2).c_str(), HexD(sl).c_str(),
                    HexD(c1).c_str(), HexD(c2).c_str(), HexD(cl).c_str());
    }
    std::printf("};\n\n");

    // ---- the short path
    mpfr_const_log2(a, MPFR_RNDN);
    mpfr_div_ui(a, a, 256, MPFR_RNDN);
    long double ln2s[2];
    const int ln2ShortBits[] = {41, 64};
    Pieces(a, ln2ShortBits, 2, ln2s);
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_ui(a, a, 1024, MPFR_RNDN);
    long double pis[2];
    const int piShortBits[] = {47, 64};
    Pieces(a, piShortBits, 2, pis);
    std::printf("// ln2/256 = C1 + rest (64 bits); pi/1024 = P1 + P2: 47 bits (truncated), then rounded to 64.\n");
    std::printf("// The 64-bit values also as two doubles: 53 bits and the remaining 11.\n");
    const double ln2LowHi = static_cast<double>(ln2s[1]);
    const double p2Hi = static_cast<double>(pis[1]);
    std::printf("const ShortConstants kShort = {\n    %s,\n    %s,\n    %s,\n", Hex(ln2s[1]).c_str(),
                HexD(static_cast<double>(pis[0])).c_str(), Hex(pis[1]).c_str());
    mpfr_ui_div(b, 1, a, MPFR_RNDN);
    std::printf("    %s,  // 1024/pi to 53 bits\n", HexD(mpfr_get_d(b, MPFR_RNDN)).c_str());
    mpfr_const_log2(a, MPFR_RNDN);
    mpfr_ui_div(b, 256, a, MPFR_RNDN);
    std::printf("    %s,  // 256/ln2 to 53 bits\n", HexD(mpfr_get_d(b, MPFR_RNDN)).c_str());
    std::printf("    %s, %s,  // ln2Low\n", HexD(ln2LowHi).c_str(),
                HexD(static_cast<double>(ln2s[1] - ln2LowHi)).c_str());
    std::printf("    %s, %s,  // P2\n", HexD(p2Hi).c_str(), HexD(static_cast<double>(pis[1] - p2Hi)).c_str());
    mpfr_set_ui(b, 1, MPFR_RNDN);
    mpfr_div_ui(b, b, 6, MPFR_RNDN);
    const long double sixth = mpfr_get_ld(b, MPFR_RNDN);
    const double sixthHi = static_cast<double>(sixth);
    std::printf("    %s, %s,  // 1/3! to 64 bits\n};\n\n", HexD(sixthHi).c_str(),
                HexD(static_cast<double>(sixth - sixthHi)).c_str());

    std::printf("const ShortSinCosEntry kShortSinCosTable[kShortSinCosTableSize] = {\n");
    for (int j = 0; j < 512; ++j) {
        mpfr_const_pi(b, MPFR_RNDN);
        mpfr_mul_ui(b, b, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 1024, MPFR_RNDN);
        mpfr_sin_cos(b, c, b, MPFR_RNDN);
        long double s1, s2, sl, c1, c2, cl;
        Pair(b, &s1, &s2, &sl);
        Pair(c, &c1, &c2, &cl);
        std::printf("    {{%s, %s, %s},\n     {%s, %s, %s}},\n", HexD(s1).c_str(), HexD(s2).c_str(),
                    HexD(sl).c_str(), HexD(c1).c_str(), HexD(c2).c_str(), HexD(cl).c_str());
    }
    std::printf("};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "first" && which != "x87") {
        std::fprintf(stderr, "usage: %s first|x87\n", argv[0]);
        return 2;
    }
    mpfr_t a, b, c;
    mpfr_init2(a, kWork);
    mpfr_init2(b, kWork);
    mpfr_init2(c, kWork);

    std::printf("// Generated by tests/elementary/generate_tables.cpp %s from MPFR; do not edit.\n", which.c_str());
    std::printf("// The test elementary_%s_tables_match regenerates this file and compares it.\n\n", which.c_str());
    std::printf("#include \"elementary/%s_tables.hpp\"\n\nnamespace elementary {\n\n", which.c_str());
    if (which == "first") {
        PrintFirstTables(b, c);
    } else {
        PrintX87Tables(a, b, c);
    }
    std::printf("}  // namespace elementary\n");

    mpfr_clear(a);
    mpfr_clear(b);
    mpfr_clear(c);
    return 0;
}
