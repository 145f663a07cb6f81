#pragma once

// A memo of recent arguments of a function with their results. The program
// evaluates sine and cosine at one time level thousands of times in a row,
// and exp at some 160 distinct arguments per time level, each many times (the
// run makes 1.2 million calls of exp at 64 thousand arguments; with 256 sets
// it computes exp about 105 thousand times). A hit returns the stored result:
// the same bits a new evaluation gives.
//
// N sets of two entries, the more recently stored first; keyed by the
// argument's 80 bits (so +0 and -0 are different keys, and a NaN is never
// stored). Static storage, no allocation: the functions are for one thread at
// a time, as the program runs them.

#include <cstdint>

#include "solver/elementary_bits.hpp"

namespace elementary {

template <int N>
class Memo {
    static_assert(N > 0 && (N & (N - 1)) == 0, "N must be a power of two");

public:
    // Empty: every key a pseudo-infinity (exponent all ones, integer bit
    // clear), which no argument's bits equal.
    constexpr Memo() : sets_() {
        for (Entry (&set)[2] : sets_) {
            for (Entry& e : set) {
                e.mantissa = 0;
                e.signExp = kExpMask;
                e.value = 0.0L;
            }
        }
    }

    bool Find(const ExtBits& key, long double* value) const {
        const Entry(&set)[2] = sets_[Slot(key)];
        for (const Entry& e : set) {
            if (e.mantissa == key.mantissa && e.signExp == key.signExp) {
                *value = e.value;
                return true;
            }
        }
        return false;
    }

    void Put(const ExtBits& key, long double value) {
        Entry(&set)[2] = sets_[Slot(key)];
        set[1] = set[0];
        set[0].mantissa = key.mantissa;
        set[0].signExp = key.signExp;
        set[0].value = value;
    }

private:
    struct Entry {
        uint64_t mantissa;
        uint16_t signExp;
        long double value;
    };

    static unsigned Slot(const ExtBits& key) {
        const uint64_t h = (key.mantissa ^ key.signExp) * 0x9e3779b97f4a7c15ull;
        return static_cast<unsigned>(h >> 40) & (N - 1);
    }

    Entry sets_[N][2];
};

}  // namespace elementary
