/*
 * Defines the pending input/output error code, set to zero before any of the program's code runs.
 */
#include "output/io_result.hpp"

std::int32_t IoResult = 0;
