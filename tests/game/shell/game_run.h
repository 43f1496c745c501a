// game_run.h -- runs the game binary as a player would, and reads what it left
#pragma once

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "shell_fixture.h"

struct GameRun {
    int status;
    std::string out, err;
};

// Runs the game binary in dir with these arguments.
inline GameRun RunGame(const std::string &args, const std::string &dir = QM_GAME_DIR)
{
    std::string out = Temp("game_out.txt");
    std::string err = Temp("game_err.txt");
    std::string cmd = "cd '" + dir + "' && '" QM_GAME_BINARY "' " + args + " >'" + out + "' 2>'" +
                      err + "' </dev/null";
    int raw = std::system(cmd.c_str());
    GameRun r = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}
