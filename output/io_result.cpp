#include "output/io_result.hpp"

thread_local std::int32_t IoResult = 0;
