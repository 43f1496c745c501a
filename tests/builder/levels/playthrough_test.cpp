// The whole game played by the game itself on the built content: a demo walks the
// dragon from the title through the three stages and back to the title.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// The value of a traced global in one JSON line of the trace: the text after "name":.
std::string Field(const std::string &line, const char *name)
{
    std::string key = std::string("\"") + name + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    at += key.size();
    size_t end = line[at] == '[' ? line.find(']', at) + 1 : line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

} // namespace

TEST(Playthrough, DemoCompletesEveryStageAndReturnsToTheTitle)
{
    std::string game = std::string(QM_GAME_DIR), trace = game + "/../playthrough-trace.jsonl";
    std::string cmd = "cd '" + game + "' && ./quillmoor --headless --playdemo '" + QM_DEMO +
                      "' --trace '" + trace +
                      "' --trace-only currentScene,stageNo,candle1Lit,candle2Lit,woodBoxGone,"
                      "ropeBurnt > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(trace);
    std::string line, scene, stage;
    int stagesLeft = 0; // stages left with both candles burning
    bool burnt = false, backAtTitle = false;
    std::string lastCandles;
    while (std::getline(in, line)) {
        std::string s = Field(line, "currentScene"), n = Field(line, "stageNo");
        if (s == "\"StageFrame\"" && n != stage && !stage.empty() && scene == "\"StageFrame\"") {
            EXPECT_EQ(lastCandles, "11") << "stage " << stage << " was left with a candle out";
            stagesLeft++;
        }
        if (s == "\"TitleFrame\"" && scene == "\"StageFrame\"") {
            EXPECT_EQ(n, "3") << "the title came back from stage " << n;
            EXPECT_EQ(lastCandles, "11");
            backAtTitle = true;
        }
        if (n == "3" && s == "\"StageFrame\"")
            burnt = Field(line, "woodBoxGone") == "[1,1,1]" && Field(line, "ropeBurnt") == "1";
        lastCandles = Field(line, "candle1Lit") + Field(line, "candle2Lit");
        scene = s;
        stage = n;
    }
    EXPECT_EQ(stagesLeft, 2) << "stages 1 and 2 should each end at their door";
    EXPECT_TRUE(burnt) << "all three wooden boxes and the rope burn in stage 3";
    EXPECT_TRUE(backAtTitle) << "the game should end back at the title";
}
