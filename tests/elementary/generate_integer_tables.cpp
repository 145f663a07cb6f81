// Prints one of the files of integer constants and tables of exp, sin and
// cos, computed with MPFR: `int128`, elementary/int128_tables.cpp (the 128-bit
// integer path's), `accurate`, elementary/accurate_tables.cpp (the 288-bit
// accurate path's), or `reduction`, elementary/reduction_tables.cpp (the bits
// of 2/pi that both reduce modulo pi/2 with). The tests
// elementary_<name>_tables_match run this program and compare its output with
// the files, so every entry is checked bit for bit.
//
// Usage: elementary_generate_integer_tables int128 > elementary/int128_tables.cpp
//        elementary_generate_integer_tables accurate > elementary/accurate_tables.cpp
//        elementary_generate_integer_tables reduction > elementary/reduction_tables.cpp

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

static_assert(sizeof(unsigned long) == 8, "the generator reads 64-bit words with mpz_get_ui");

constexpr mpfr_prec_t kWork = 1200;

// The fraction bits of 2/pi in kTwoOverPiWords (reduction_tables.hpp): 64
// bits a word; 2/pi itself to a few more bits than that.
constexpr int kTwoOverPiWordCount = 265;
constexpr mpfr_prec_t kTwoOverPiWork = 64 * kTwoOverPiWordCount + 256;

enum class Mode { Nearest, Floor };

// The integer nearest to (or the floor of) v * 2^scale.
void Scaled(mpz_t out, const mpfr_t v, int scale, Mode mode) {
    mpfr_t t;
    mpfr_init2(t, mpfr_get_prec(v));
    mpfr_mul_2si(t, v, scale, MPFR_RNDN);  // exact
    mpfr_get_z(out, t, mode == Mode::Nearest ? MPFR_RNDN : MPFR_RNDD);
    mpfr_clear(t);
}

// 64-bit word `index` (0 the least significant) of a non-negative integer.
unsigned long Word(const mpz_t v, int index) {
    mpz_t t;
    mpz_init(t);
    mpz_fdiv_q_2exp(t, v, 64 * index);
    mpz_fdiv_r_2exp(t, t, 64);
    const unsigned long w = mpz_get_ui(t);
    mpz_clear(t);
    return w;
}

std::string Hex64(unsigned long w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016lxu", w);
    return buf;
}

// A constant below 2^64 at 2^-scale.
std::string U64(const mpfr_t v, int scale) {
    mpz_t z;
    mpz_init(z);
    Scaled(z, v, scale, Mode::Nearest);
    if (mpz_sizeinbase(z, 2) > 64) std::fprintf(stderr, "constant too wide at 2^-%d\n", scale);
    const std::string s = Hex64(Word(z, 0));
    mpz_clear(z);
    return s;
}

// A constant below 2^128 at 2^-scale, as {hi, lo}.
std::string U128(const mpfr_t v, int scale, Mode mode = Mode::Nearest) {
    mpz_t z;
    mpz_init(z);
    Scaled(z, v, scale, mode);
    if (mpz_sizeinbase(z, 2) > 128) std::fprintf(stderr, "constant too wide at 2^-%d\n", scale);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{0x%016lxu, 0x%016lxu}", Word(z, 1), Word(z, 0));
    mpz_clear(z);
    return buf;
}

// Three words at 2^-192, least significant first.
std::string Words192(const mpfr_t v, Mode mode) {
    mpz_t z;
    mpz_init(z);
    Scaled(z, v, 192, mode);
    char buf[96];
    std::snprintf(buf, sizeof buf, "{0x%016lxu, 0x%016lxu, 0x%016lxu}", Word(z, 0), Word(z, 1), Word(z, 2));
    mpz_clear(z);
    return buf;
}

// An extended number (v already has at most 64 significant bits) as Bits.
std::string ExtendedBits(const mpfr_t v) {
    mpz_t z;
    mpz_init(z);
    const mpfr_exp_t e = mpfr_get_z_2exp(z, v);  // v = z * 2^e
    const bool negative = mpz_sgn(z) < 0;
    mpz_abs(z, z);
    const long shift = 64 - static_cast<long>(mpz_sizeinbase(z, 2));
    mpz_mul_2exp(z, z, static_cast<unsigned long>(shift));
    const long biased = static_cast<long>(e) - shift + 63 + 16383;
    char buf[64];
    std::snprintf(buf, sizeof buf, "{0x%016lxu, 0x%04lxu}", Word(z, 0),
                  static_cast<unsigned long>(biased | (negative ? 0x8000 : 0)));
    mpz_clear(z);
    return buf;
}

// v rounded to 64 significant bits in the given direction.
void Round64(mpfr_t out, const mpfr_t v, mpfr_rnd_t mode) {
    mpfr_set_prec(out, 64);
    mpfr_set(out, v, mode);
}

// 1/n!
void InvFactorial(mpfr_t out, unsigned n) {
    mpfr_fac_ui(out, n, MPFR_RNDN);
    mpfr_ui_div(out, 1, out, MPFR_RNDN);
}

// Fraction words of v (0 <= v < 2^32): word 0 holds the units, then `n` words
// of 32 fraction bits each, truncated.
void Words32(const mpfr_t v, int n) {
    mpfr_t t, w;
    mpfr_init2(t, kWork);
    mpfr_init2(w, kWork);
    mpfr_set(t, v, MPFR_RNDN);
    std::printf("{\n        ");
    for (int i = 0; i <= n; ++i) {
        mpfr_floor(w, t);
        const unsigned long word = mpfr_get_ui(w, MPFR_RNDN);
        mpfr_sub(t, t, w, MPFR_RNDN);
        mpfr_mul_2ui(t, t, 32, MPFR_RNDN);
        std::printf("0x%08lxu,%s", word, i == n ? "\n" : (i % 6 == 5) ? "\n        " : " ");
    }
    std::printf("    },\n");
    mpfr_clear(t);
    mpfr_clear(w);
}

// The 128-bit integer path's tables.
void PrintInt128Tables(mpfr_t a, mpfr_t b, mpfr_t c, mpfr_t r) {
    // ---- exp
    std::printf("const Int128ExpTables kInt128ExpTables = {\n");
    mpfr_const_log2(a, MPFR_RNDN);
    mpfr_div_ui(a, a, 256, MPFR_RNDN);  // ln2/256
    mpfr_ui_div(b, 1, a, MPFR_RNDN);
    std::printf("    %s,  // 256/ln2\n", U64(b, 55).c_str());
    std::printf("    %s,  // ln2/256\n", Words192(a, Mode::Nearest).c_str());
    const unsigned expPoly[] = {9, 8, 7, 6, 5, 4};
    const int expScales[] = {82, 79, 76, 73, 70, 68};
    std::printf("    {");
    for (int i = 0; i < 6; ++i) {
        InvFactorial(b, expPoly[i]);
        std::printf("%s%s", U64(b, expScales[i]).c_str(), i == 5 ? "},\n" : ", ");
    }
    InvFactorial(b, 3);
    std::printf("    %s,  // 1/3!\n", U128(b, 130).c_str());
    // Overflow threshold: the largest x with RN(exp x) finite, i.e. below
    // log((2 - 2^-64) 2^16383); zero threshold: the largest x with RN(exp x)
    // = +0, i.e. at most log(2^-16446).
    mpfr_set_ui_2exp(b, 1, 65, MPFR_RNDN);
    mpfr_sub_ui(b, b, 1, MPFR_RNDN);
    mpfr_div_2ui(b, b, 64, MPFR_RNDN);
    mpfr_log(b, b, MPFR_RNDN);
    mpfr_const_log2(c, MPFR_RNDN);
    mpfr_mul_ui(c, c, 16383, MPFR_RNDN);
    mpfr_add(b, b, c, MPFR_RNDN);
    Round64(r, b, MPFR_RNDD);
    std::printf("    %s,  // overflow threshold\n", ExtendedBits(r).c_str());
    mpfr_const_log2(c, MPFR_RNDN);
    mpfr_mul_si(c, c, -16446, MPFR_RNDN);
    Round64(r, c, MPFR_RNDD);
    std::printf("    %s,  // zero threshold\n", ExtendedBits(r).c_str());
    std::printf("    {  // 2^(j/256)\n");
    for (int j = 0; j < 256; ++j) {
        mpfr_set_ui(b, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 256, MPFR_RNDN);
        mpfr_exp2(b, b, MPFR_RNDN);
        std::printf("        %s,\n", U128(b, 127).c_str());
    }
    std::printf("    },\n};\n\n");

    // ---- sin, cos
    std::printf("const Int128SinCosTables kInt128SinCosTables = {\n");
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_2ui(b, a, 1, MPFR_RNDN);
    std::printf("    %s,  // pi/2\n", U128(b, 127).c_str());
    const unsigned sinPoly[] = {9, 7, 5};
    const int sinScales[] = {82, 76, 70};
    std::printf("    {");
    for (int i = 0; i < 3; ++i) {
        InvFactorial(b, sinPoly[i]);
        std::printf("%s%s", U64(b, sinScales[i]).c_str(), i == 2 ? "},\n" : ", ");
    }
    InvFactorial(b, 3);
    std::printf("    %s,  // 1/3!\n", U128(b, 130).c_str());
    const unsigned cosPoly[] = {10, 8, 6};
    const int cosScales[] = {85, 79, 73};
    std::printf("    {");
    for (int i = 0; i < 3; ++i) {
        InvFactorial(b, cosPoly[i]);
        std::printf("%s%s", U64(b, cosScales[i]).c_str(), i == 2 ? "},\n" : ", ");
    }
    InvFactorial(b, 4);
    std::printf("    %s,  // 1/4!\n", U128(b, 132).c_str());
    std::printf("    {  // sin(j pi/512), cos(j pi/512)\n");
    std::printf("        {{0x0000000000000000u, 0x0000000000000000u}, {0x0000000000000000u, 0x0000000000000000u}},\n");
    for (int j = 1; j < 256; ++j) {
        mpfr_mul_ui(b, a, j, MPFR_RNDN);
        mpfr_div_ui(b, b, 512, MPFR_RNDN);
        mpfr_sin_cos(b, c, b, MPFR_RNDN);
        std::printf("        {%s, %s},\n", U128(b, 128).c_str(), U128(c, 128).c_str());
    }
    std::printf("    },\n};\n\n");
}

// The accurate path's constants.
void PrintAccurateTables(mpfr_t a, mpfr_t b, mpfr_t r) {
    std::printf("const AccurateTables kAccurateTables = {\n    ");
    mpfr_const_log2(a, MPFR_RNDN);
    Words32(a, 9);
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_2ui(a, a, 1, MPFR_RNDN);
    std::printf("    ");
    Words32(a, 9);
    mpfr_div_2ui(b, a, 1, MPFR_RNDN);
    Round64(r, b, MPFR_RNDD);
    std::printf("    %s,  // pi/4 rounded down\n};\n\n", ExtendedBits(r).c_str());
}

// The fraction bits of 2/pi, 64 to a word, most significant first
// (truncated).
void PrintReductionTables() {
    mpfr_t v;
    mpfr_init2(v, kTwoOverPiWork);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_ui_div(v, 2, v, MPFR_RNDN);
    mpz_t z;
    mpz_init(z);
    Scaled(z, v, 64 * kTwoOverPiWordCount, Mode::Floor);
    std::printf("const uint64_t kTwoOverPiWords[kTwoOverPiWordCount] = {\n");
    for (int i = 0; i < kTwoOverPiWordCount; ++i)
        std::printf("%s%s%s", i % 4 == 0 ? "    " : "", Hex64(Word(z, kTwoOverPiWordCount - 1 - i)).c_str(),
                    (i % 4 == 3 || i == kTwoOverPiWordCount - 1) ? ",\n" : ", ");
    std::printf("};\n\n");
    mpz_clear(z);
    mpfr_clear(v);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "int128" && which != "accurate" && which != "reduction") {
        std::fprintf(stderr, "usage: %s int128|accurate|reduction\n", argv[0]);
        return 2;
    }
    mpfr_t a, b, c, r;
    mpfr_inits2(kWork, a, b, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r, 64);

    std::printf("// Generated by tests/elementary/generate_integer_tables.cpp %s from MPFR; do not edit.\n",
                which.c_str());
    std::printf("// The test elementary_%s_tables_match regenerates this file and compares it.\n\n", which.c_str());
    std::printf("#include \"elementary/%s_tables.hpp\"\n\nnamespace elementary {\n\n", which.c_str());
    if (which == "int128") {
        PrintInt128Tables(a, b, c, r);
    } else if (which == "reduction") {
        PrintReductionTables();
    } else {
        PrintAccurateTables(a, b, r);
    }
    std::printf("}  // namespace elementary\n");

    mpfr_clear(r);
    mpfr_clears(a, b, c, static_cast<mpfr_ptr>(nullptr));
    return 0;
}
