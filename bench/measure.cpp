// Runs a command and reports its wall time, CPU time and peak resident
// memory, as measured by the kernel for the child process.
//
//   bench_measure <result file> <command> [arguments...]
//
// The result file gets one line: "wall_s user_s sys_s maxrss_kib status".
// The command's own output goes where this program's goes.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_measure <result file> <command> [arguments...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_measure: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::perror("bench_measure: exec");
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) < 0) {
        std::perror("bench_measure: wait4");
        return 1;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double user =
        static_cast<double>(ru.ru_utime.tv_sec) + 1e-6 * static_cast<double>(ru.ru_utime.tv_usec);
    const double sys =
        static_cast<double>(ru.ru_stime.tv_sec) + 1e-6 * static_cast<double>(ru.ru_stime.tv_usec);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr) {
        std::perror("bench_measure: result file");
        return 1;
    }
    std::fprintf(f, "%.6f %.6f %.6f %ld %d\n", wall, user, sys, ru.ru_maxrss, code);
    std::fclose(f);
    return code;
}
