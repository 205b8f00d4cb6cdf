// Runs a program and writes its peak resident set, in KiB, to a file:
//   peak_memory <report file> <program> [argument]...
// A child's peak counts the memory of the process it was forked from, so
// the runner, which holds the whole corpus's names, has this small process
// start the program to be measured.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: peak_memory <report file> <program> [argument]...\n", stderr);
        return 2;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 1;
    FILE* report = std::fopen(argv[1], "w");
    if (!report) return 1;
    std::fprintf(report, "%ld\n", usage.ru_maxrss);
    if (std::fclose(report) != 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
