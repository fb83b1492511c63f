#pragma once
// Running a program from a test: by argument vector (no shell), the first argument looked up on
// PATH when it has no '/'. Standard input is /dev/null unless a file is named; standard output
// and standard error are collected unless sent to a file. A file-size limit, when given, is set
// in the child before the program starts, with SIGXFSZ at its default action.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct RunResult {
    int status = -1; // exit status, or -1 when the program could not be run or did not exit
    std::string out;
    std::string err;
};

struct ProgramIo {
    std::string in = "/dev/null"; // file read as standard input
    std::string out;              // file written as standard output; empty: collected
    std::string err;              // file written as standard error; empty: collected
    bool errToOut = false;        // standard error goes wherever standard output goes
    // RLIMIT_FSIZE of the program, in bytes; none: the test's own. Collected outputs are pipes,
    // which no file-size limit cuts short.
    std::optional<rlim_t> fileSizeLimit;
};

// A started program. The destructor kills one that is still running and waits for it, so a
// failed assertion never leaves a child behind.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& args, const ProgramIo& io = {})
    {
        int outPipe[2] = {-1, -1};
        int errPipe[2] = {-1, -1};
        const bool collectOut = io.out.empty();
        const bool collectErr = io.err.empty() && !io.errToOut;
        if ((collectOut && pipe2(outPipe, O_CLOEXEC) != 0) ||
            (collectErr && pipe2(errPipe, O_CLOEXEC) != 0)) {
            closeAll(outPipe, errPipe);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, io.in.c_str(), O_RDONLY, 0);
        if (collectOut) {
            posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, io.out.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        if (io.errToOut) {
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        } else if (collectErr) {
            posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, io.err.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        bool started = false;
        if (!args.empty() && io.fileSizeLimit) {
            pid = forkWithFileSizeLimit(argv, io, outPipe[1], errPipe[1]);
            started = pid > 0;
        } else if (!args.empty()) {
            started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (outPipe[1] >= 0) {
            close(outPipe[1]);
        }
        if (errPipe[1] >= 0) {
            close(errPipe[1]);
        }
        if (!started) {
            closeAll(outPipe, errPipe);
            return;
        }
        pid_ = pid;
        outFd_ = outPipe[0];
        errFd_ = errPipe[0];
    }
    ~RunningProgram()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        closeFd(outFd_);
        closeFd(errFd_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void kill(int signal) const
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, signal);
        }
    }

    // Reads one chunk of the collected standard output (error) onto the string; false at its
    // end, or when that output is not collected.
    bool readOutChunk(std::string& out) { return readChunk(outFd_, out); }
    bool readErrChunk(std::string& err) { return readChunk(errFd_, err); }

    // Reads both collected outputs to their ends, then waits for the exit.
    RunResult finish()
    {
        RunResult result;
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        std::string* sinks[2] = {&result.out, &result.err};
        int open = (outFd_ >= 0) + (errFd_ >= 0);
        while (open > 0 && poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    if (!readChunk(fds[i].fd, *sinks[i])) {
                        fds[i].fd = -1;
                        --open;
                    }
                }
            }
        }
        closeFd(outFd_);
        closeFd(errFd_);
        result.status = wait();
        return result;
    }

    // True once the program has ended (does not block).
    bool hasExited()
    {
        if (pid_ > 0 && !exited_ && waitpid(pid_, &wstatus_, WNOHANG) == pid_) {
            exited_ = true;
        }
        return exited_ || pid_ <= 0;
    }

    // Waits for the exit: the exit status, or -1 when the program was not started or did not
    // exit by itself (a signal ended it). usage, when given, receives the program's resource
    // use (peak memory ...) if this call is the one that reaps it.
    int wait(rusage* usage = nullptr)
    {
        if (pid_ <= 0) {
            return -1;
        }
        if (!exited_) {
            while (wait4(pid_, &wstatus_, 0, usage) < 0 && errno == EINTR) {
            }
            exited_ = true;
        }
        return WIFEXITED(wstatus_) ? WEXITSTATUS(wstatus_) : -1;
    }

private:
    // The file actions above, done by hand in a child that sets the limit before exec. Only
    // async-signal-safe calls between fork and exec.
    static pid_t forkWithFileSizeLimit(std::vector<char*>& argv, const ProgramIo& io, int outWrite,
                                       int errWrite)
    {
        const rlimit limit = {*io.fileSizeLimit, *io.fileSizeLimit};
        const pid_t pid = fork();
        if (pid != 0) {
            return pid;
        }
        const int in = open(io.in.c_str(), O_RDONLY);
        int out = outWrite;
        if (out < 0) {
            out = open(io.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        int err = io.errToOut ? out : errWrite;
        if (err < 0) {
            err = open(io.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
            signal(SIGXFSZ, SIG_DFL) == SIG_ERR) {
            _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }

    static bool readChunk(int fd, std::string& into)
    {
        if (fd < 0) {
            return false;
        }
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        if (n <= 0) {
            return false;
        }
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    static void closeFd(int& fd)
    {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    static void closeAll(int (&a)[2], int (&b)[2])
    {
        for (int* fd : {&a[0], &a[1], &b[0], &b[1]}) {
            closeFd(*fd);
        }
    }

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int wstatus_ = 0;
    bool exited_ = false;
};

// Runs a program to its end; see ProgramIo for where its input and outputs go.
inline RunResult runProgram(const std::vector<std::string>& args, const ProgramIo& io = {})
{
    RunningProgram program(args, io);
    return program.finish();
}

} // namespace testsupport
