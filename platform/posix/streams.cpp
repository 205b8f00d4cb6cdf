#include "platform/streams.hpp"

#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <cerrno>
#include <cstring>

// Also the Windows program's: MinGW's C runtime has these calls, and its
// descriptors 1 and 2 are text streams that end each line with CR LF.

namespace tunepeek {

bool is_terminal(int stream) { return ::isatty(stream) == 1; }

int write_all(int stream, std::string_view text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const auto written = ::write(stream, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
#ifndef _WIN32
            // A parent may hand down a non-blocking stream: wait, without
            // spinning, until it takes more.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd writable{stream, POLLOUT, 0};
                if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
            }
#endif
            return errno;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

bool is_closed_pipe(int error) { return error == EPIPE; }

std::string error_text(int error) { return std::strerror(error); }

}  // namespace tunepeek
