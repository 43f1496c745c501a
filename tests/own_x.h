// own_x.h -- an X server of a test's own: no other test's window takes its focus, covers
// its window or gets its keys
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct OwnX {
    pid_t pid = -1;
    std::string display; // ":N" once started
    ~OwnX();             // stops it
};

// Starts Xvfb with a screen of w x h x 24 on a display number it picks itself and tells
// (-displayfd: no race with another test picking the same). It never resets: a server
// resets when its last client leaves, and a client connecting just then finds nothing.
// Its messages go to `log`; extra arguments follow the usual ones.
inline bool StartOwnX(OwnX *x, int w, int h, const std::string &log,
                      const std::vector<std::string> &extra = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(w) + "x" + std::to_string(h) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    x->pid = fork();
    if (x->pid == 0) {
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (int fd = 3; fd < 256; fd++)
            if (fd != fds[1])
                close(fd);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    // The number and its line feed may come in two writes; a reader gone after the first
    // makes the second fail and the server stop, so the whole line is read.
    std::string num;
    struct pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (x->pid > 0 && num.find('\n') == std::string::npos && poll(&p, 1, 60000) == 1 &&
           read(fds[0], &c, 1) == 1)
        num += c;
    close(fds[0]);
    if (num.size() < 2 || num[0] < '0' || num[0] > '9')
        return false;
    x->display = ":" + std::to_string(std::atoi(num.c_str()));
    return true;
}

inline void StopOwnX(OwnX *x)
{
    if (x->pid <= 0)
        return;
    kill(x->pid, SIGTERM);
    int st;
    waitpid(x->pid, &st, 0);
    x->pid = -1;
}

inline OwnX::~OwnX()
{
    StopOwnX(this);
}
