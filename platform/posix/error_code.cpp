#include "platform/posix/error_code.hpp"

#include <cerrno>

#include "platform/platform.hpp"

namespace platform::posix {

// Every error that creating (open with O_CREAT | O_TRUNC), writing or closing
// a file can give has the Windows code of the same situation; each code
// stands for one situation only. Anything else, and an error no system should
// give for these calls (EFAULT, EINTR without a handler that returns), gives
// ErrorUnlisted, which no entry here uses.
std::int32_t ErrorCodeFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
            return 3;  // path not found
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        case EACCES:
        case EPERM:
        case EISDIR:
            return 5;  // access denied
        case EBADF:
            return 6;  // invalid handle
        case ENOMEM:
            return 8;  // not enough memory
        case EROFS:
            return 19;  // write protected
        case EIO:
            return 31;  // device not functioning
        case ETXTBSY:
        case EBUSY:
            return 32;  // sharing violation
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return 33;  // lock violation: a lock, or a file that would block
        case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
            return 50;  // not supported
        case ENXIO:
        case ENODEV:
            return 55;  // device does not exist: a socket, a device without its device
        case EINVAL:
            return 87;  // invalid parameter
        case EPIPE:
            return 109;  // broken pipe
        case ENOSPC:
        case EDQUOT:
            return 112;  // disk full
        case ENAMETOOLONG:
            return 206;  // file name too long
        case EFBIG:
        case EOVERFLOW:
            return 223;  // file too large
        default:
            return ErrorUnlisted;
    }
}

}  // namespace platform::posix
