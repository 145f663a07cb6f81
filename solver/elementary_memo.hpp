#pragma once

// The last few arguments of a function with their results. The program
// evaluates sine and cosine at one time level thousands of times in a row,
// and exp at three arguments per grid node several times each; a hit returns
// the stored result, the same bits a new evaluation would give. Each thread
// has its own memo (static storage, nothing allocated).
//
// Keys are compared with == (a quiet comparison: NaN, the initial key,
// matches nothing and raises nothing). +0 and -0 compare equal, so callers
// store only arguments at which both zeros would give the same result.

namespace elementary {

template <int N>
struct Memo {
    long double arg[N];
    long double value[N];
    int next;

    bool Find(long double x, long double* v) const {
        for (int i = 0; i < N; ++i) {
            if (arg[i] == x) {
                *v = value[i];
                return true;
            }
        }
        return false;
    }

    void Put(long double x, long double v) {
        arg[next] = x;
        value[next] = v;
        next = next + 1 == N ? 0 : next + 1;
    }
};

template <int N>
constexpr Memo<N> EmptyMemo() {
    Memo<N> m{};
    for (int i = 0; i < N; ++i) m.arg[i] = __builtin_nanl("");
    m.next = 0;
    return m;
}

}  // namespace elementary
