// tasks.cpp -- a few worker threads that take the builder's tasks in turn
#include "builder/tasks.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// the build already runs other jobs beside this one
static const unsigned MAX_WORKERS = 4;

bool RunTasks(const std::vector<std::function<bool()>> &tasks)
{
    // next++ is atomic, so each index goes to exactly one thread.
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    bool timing = std::getenv("QM_CONTENT_TIMES") != nullptr;
    auto work = [&]() {
        for (size_t i; (i = next++) < tasks.size();) {
            auto t0 = std::chrono::steady_clock::now();
            // A failure is only recorded; the remaining tasks still run.
            if (!tasks[i]())
                ok = false;
            if (timing)
                std::fprintf(
                    stderr, "qm_content: task %zu took %.0f ms\n", i,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
        }
    };
    unsigned hw = std::thread::hardware_concurrency();
    unsigned n = hw == 0 ? 1 : (hw < MAX_WORKERS ? hw : MAX_WORKERS);
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: with 8 hardware threads n is 4, so 3 are
    // started.
    for (unsigned k = 1; k < n; k++)
        workers.emplace_back(work);
    work();
    // The threads use next, ok and tasks by reference, so all must finish before this function
    // returns.
    for (std::thread &w : workers)
        w.join();
    return ok;
}
