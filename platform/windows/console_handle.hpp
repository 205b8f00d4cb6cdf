#pragma once

#include <windows.h>

namespace tunepeek {

// Whether `handle` is a console, the Windows program's terminal. The C
// runtime's isatty() says yes for every character device, "NUL" among
// them; a file or a pipe is never a console.
bool is_console(HANDLE handle);

}  // namespace tunepeek
