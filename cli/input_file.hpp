#pragma once

// The platform's regular file, as main opens it by name.
#ifdef _WIN32
#include "cli/windows_file.hpp"
namespace tunepeek {
using input_file = windows_file;
}
#else
#include "cli/posix_file.hpp"
namespace tunepeek {
using input_file = posix_file;
}
#endif
