#include "platform/posix/error_code.hpp"

#include <cerrno>

namespace platform::posix {

std::int32_t ErrorCodeFromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EISDIR:
            return 5;  // access denied
        case ENOENT:
        case ENOTDIR:
            return 3;  // path not found
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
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
        case ENOSPC:
        case EDQUOT:
            return 112;  // disk full
        case ENAMETOOLONG:
            return 206;  // file name too long
        case EFBIG:
            return 223;  // file too large
        default:
            return error;
    }
}

}  // namespace platform::posix
