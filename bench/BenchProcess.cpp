#include "bench/BenchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

double benchNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string benchReferenceManual()
{
    for (const char* p :
         {"/usr/share/R/doc/manual/refman.pdf", "/usr/share/doc/r-doc-pdf/manual/refman.pdf"}) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode)) {
            return p;
        }
    }
    return "";
}

BenchProcess benchRunProcess(std::vector<std::string> args, std::string& out, size_t keepBytes)
{
    BenchProcess m;
    if (args.empty()) {
        m.note = "no command";
        return m;
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int pipefd[2];
    if (pipe(pipefd) != 0) {
        m.note = "pipe failed";
        return m;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    posix_spawn_file_actions_addclose(&actions, pipefd[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = benchNow();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipefd[1]);
    if (spawned != 0) {
        close(pipefd[0]);
        m.note = args[0] + " could not be started";
        return m;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n > 0) {
            // Peers write their text to /dev/null; only our own children talk here, briefly.
            if (out.size() < keepBytes) {
                out.append(buf, static_cast<size_t>(n));
            }
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipefd[0]);
    int status = 0;
    struct rusage usage { };
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    m.wall = benchNow() - start;
    m.ran = true;
    m.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
            usage.ru_stime.tv_usec / 1e6;
    m.maxRssKB = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!m.ok) {
        m.note = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return m;
}
