// The POSIX layer's error codes: each errno that creating, writing or
// closing the result file can give has the code of its situation, and every
// other errno the one catch-all code, so that an exit code never stands for
// two situations.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <set>

#include "platform/platform.hpp"
#include "platform/posix/error_code.hpp"

namespace {

using platform::posix::ErrorCodeFromErrno;

const std::map<int, std::int32_t> Mapped = {
    {ENOENT, 3},   {ENOTDIR, 3},   {ELOOP, 3},      {EMFILE, 4},   {ENFILE, 4},    {EACCES, 5},
    {EPERM, 5},    {EISDIR, 5},    {EBADF, 6},      {ENOMEM, 8},   {EROFS, 19},    {EIO, 31},
    {ETXTBSY, 32}, {EBUSY, 32},    {EAGAIN, 33},    {EOPNOTSUPP, 50}, {ENXIO, 55}, {ENODEV, 55},
    {EINVAL, 87},  {EPIPE, 109},   {ENOSPC, 112},   {EDQUOT, 112}, {ENAMETOOLONG, 206}, {EFBIG, 223},
    {EOVERFLOW, 223},
};

TEST(ErrorCode, EachErrnoOfTheFileCallsHasTheCodeOfItsSituation) {
    for (const auto& [error, code] : Mapped) EXPECT_EQ(ErrorCodeFromErrno(error), code) << "errno " << error;
}

// Unmapped errors used to pass through as they were, and ESRCH (3), EINTR
// (4), ENXIO (6) and ENOEXEC (8) then looked like other situations' codes.
TEST(ErrorCode, EveryOtherErrnoGivesTheCatchAllThatNoSituationUses) {
    for (const auto& [error, code] : Mapped) EXPECT_NE(code, platform::ErrorUnlisted) << "errno " << error;
    for (int error = 1; error < 512; ++error) {
        if (Mapped.count(error) != 0) continue;
        EXPECT_EQ(ErrorCodeFromErrno(error), platform::ErrorUnlisted) << "errno " << error;
    }
    EXPECT_EQ(platform::ErrorUnlisted, 29);
}

}  // namespace
