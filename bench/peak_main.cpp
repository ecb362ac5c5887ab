// Runs a program and writes its peak resident memory (KB) to a file. Linux
// carries a process's peak across exec, so a program started straight from a
// large runner (Python) would report the runner's size; started from this small
// launcher it reports its own.
//
//   kvbench_peak OUTFILE PROGRAM [ARGS...]      exits with PROGRAM's status
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvbench_peak OUTFILE PROGRAM [ARGS...]\n");
        return 2;
    }
    pid_t pid = 0;
    if (int rc = posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ); rc != 0) {
        std::fprintf(stderr, "kvbench_peak: cannot run %s: %s\n", argv[2], std::strerror(rc));
        return 127;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (std::FILE* f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%ld\n", usage.ru_maxrss);
        std::fclose(f);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
