// window_soak_test.cpp -- the game in a window, game after game: its memory holds still
//
// The demo bot writes the whole game played over and over (QM_WINDOW_SOAK_GAMES times, 6
// unless set), and the real binary replays it in a window as a timedemo, its trace going
// into a pipe. The trace tells which frame the game is at (a few frames of lines sit in
// its buffer), so the resident anonymous memory is read at the same places in every game:
// each 100th frame of each stage. The first game warms up (the driver builds its code,
// the heap finds its shape). From the second on the memory may grow by no more than 2 MB
// over 100,000 frames, fitted over every place it was read, and the last game may end no
// more than 2 MB above the second. tools/figures.sh runs it for twenty games.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/process_memory.h"
#include "tests/test_files.h"

namespace {

const long kDefaultGames = 6;
const long kStep = 100;       // frames between readings within a stage
const long kAhead = 20;       // frames the game may be past the trace line being read
const double kBoundKb = 2048; // over 100,000 frames, and from the second game to the last
const double kBoundFrames = 1e5;

struct Reading {
    long game, frame;
    long kb;
};

long NumberAfter(const char *line, const char *key)
{
    const char *p = std::strstr(line, key);
    return p ? std::atol(p + std::strlen(key)) : -1;
}

struct WindowSoak : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
#ifdef QM_SOAK_SANITIZED
        GTEST_SKIP() << "a sanitized build holds freed memory back";
#endif
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        char tmpl[] = "/tmp/qm_window_soak.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr) << std::strerror(errno);
        dir = tmpl;
    }

    void TearDown() override
    {
        if (dir.empty())
            return;
        for (const char *f : {"soak.demo", "out.txt", "err.txt"})
            std::remove((dir + "/" + f).c_str());
        rmdir(dir.c_str());
    }
};

TEST_F(WindowSoak, MemoryHoldsStillGameAfterGame)
{
    const char *env = std::getenv("QM_WINDOW_SOAK_GAMES");
    long games = env && *env ? std::atol(env) : kDefaultGames;
    ASSERT_GE(games, 3) << "a warm-up game and two to compare";
    std::string demo = dir + "/soak.demo", out = dir + "/out.txt", err = dir + "/err.txt";
    std::string bot = std::string("'") + QM_DEMO_BOT + "' '" + QM_GAME_DIR + "' '" + demo +
                      "' plays " + std::to_string(games) + " >/dev/null 2>'" + err + "'";
    ASSERT_EQ(std::system(bot.c_str()), 0) << bot << "\n" << ReadFile(err);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096); // less than a frame's line
    std::string trace = "/dev/fd/" + std::to_string(fds[1]);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || chdir(QM_GAME_DIR) != 0 || dup2(in, 0) < 0 ||
            dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(127);
        execl(QM_GAME_BINARY, QM_GAME_BINARY, "--window", "--timedemo", demo.c_str(), "--trace",
              trace.c_str(), (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    FILE *lines = fdopen(fds[0], "r");
    ASSERT_NE(lines, nullptr);

    // Readings by place: the stage and the frame within it.
    std::map<long, std::vector<Reading>> places;
    std::vector<long> pending; // this stage's places, kept once the stage has gone on past them
    long game = 0, lastFrame = 0, since = 0, stageNo = -1;
    bool inStage = false;
    char *line = nullptr;
    size_t cap = 0;
    auto keepPending = [&](long stageLength) {
        for (long place : pending)
            if (place % 100000 > stageLength - kAhead)
                places[place].pop_back();
        pending.clear();
    };
    while (getline(&line, &cap, lines) > 0) {
        long frame = NumberAfter(line, "\"frame\":");
        bool stageFrame = std::strstr(line, "\"currentScene\":\"StageFrame\"") != nullptr;
        long number = NumberAfter(line, "\"stageNo\":");
        if (frame != lastFrame + 1) {
            ADD_FAILURE() << "trace line after frame " << lastFrame << ": " << frame;
            break;
        }
        lastFrame = frame;
        if (stageFrame != inStage || number != stageNo) {
            keepPending(since);
            if (stageFrame && number == 1)
                game++;
            inStage = stageFrame;
            stageNo = number;
            since = 0;
        }
        since++;
        if (inStage && game >= 2 && since % kStep == 0) {
            long place = stageNo * 100000 + since;
            places[place].push_back({game, frame, AnonymousKb(pid)});
            pending.push_back(place);
        }
    }
    keepPending(since);
    std::free(line);
    std::fclose(lines);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(err);
    std::string figures = ReadFile(out);
    ASSERT_NE(figures.find("timedemo: " + std::to_string(lastFrame) + " frames"), std::string::npos)
        << "the game stopped before the demo's end:\n"
        << figures << ReadFile(err);
    EXPECT_EQ(game, games) << "games begun";

    // The growth in kB a frame, fitted within each place (least squares of the memory on
    // the frame with an offset of each place's own), and the last game against the second.
    double sxy = 0, sxx = 0, endSum = 0;
    long endPlaces = 0, readings = 0, firstFrame = 0;
    for (const auto &entry : places) {
        const std::vector<Reading> &rs = entry.second;
        if (rs.empty())
            continue;
        double mx = 0, my = 0;
        for (const Reading &r : rs) {
            ASSERT_GT(r.kb, 0) << "no /proc/" << pid << "/status";
            mx += r.frame;
            my += r.kb;
        }
        mx /= rs.size();
        my /= rs.size();
        for (const Reading &r : rs) {
            sxy += (r.frame - mx) * (r.kb - my);
            sxx += (r.frame - mx) * (r.frame - mx);
        }
        readings += (long)rs.size();
        if (rs.size() >= 2 && rs.front().game == 2 && rs.back().game == games) {
            endSum += rs.back().kb - rs.front().kb;
            endPlaces++;
        }
        if (!firstFrame || rs.front().frame < firstFrame)
            firstFrame = rs.front().frame;
    }
    // Each game's readings against their places' means: how the memory went game by game.
    std::vector<double> offset(games + 1, 0);
    std::vector<long> count(games + 1, 0);
    for (const auto &entry : places) {
        double mean = 0;
        for (const Reading &r : entry.second)
            mean += r.kb;
        mean /= entry.second.empty() ? 1 : entry.second.size();
        for (const Reading &r : entry.second) {
            offset[r.game] += r.kb - mean;
            count[r.game]++;
        }
    }
    std::string byGame;
    for (long g = 2; g <= games; g++)
        byGame += (g > 2 ? ", " : "") +
                  std::to_string(count[g] ? (long)std::lround(offset[g] / count[g]) : 0);
    ASSERT_GT(sxx, 0);
    ASSERT_GT(endPlaces, 10) << "places read in both the second game and the last";
    double perFrameKb = sxy / sxx, endKb = endSum / endPlaces;
    std::printf("window soak: %ld games, %ld frames, %ld read from frame %ld in %zu places: "
                "%.1f bytes a frame (%.0f kB over 100,000 frames), the last game %.0f kB from "
                "the second; kB against the places' means, game by game from the second: %s\n",
                games, lastFrame, readings, firstFrame, places.size(), perFrameKb * 1024,
                perFrameKb * kBoundFrames, endKb, byGame.c_str());
    std::printf("%s", figures.substr(0, figures.find('\n') + 1).c_str());
    EXPECT_LE(perFrameKb * kBoundFrames, kBoundKb) << "kB over 100,000 frames";
    EXPECT_LE(endKb, kBoundKb) << "kB more at the end of the last game than in the second";
}

} // namespace
