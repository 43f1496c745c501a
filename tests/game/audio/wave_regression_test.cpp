// wave_regression_test.cpp -- replays the inputs the WAV fuzzer once tripped over
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/wave/wave_fuzz_one.h"

// Hands each file without a leading dot in QM_WAVE_REGRESSIONS, read whole as bytes, to
// WaveFuzzOne. Nothing is checked about the outcome: an input passes when the call comes back
// without bringing the process down.
TEST(WaveFuzzRegressions, KeptInputsLoadWithoutFault)
{
    DIR *d = opendir(QM_WAVE_REGRESSIONS);
    ASSERT_NE(d, nullptr) << QM_WAVE_REGRESSIONS;
    std::vector<std::string> files;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            files.push_back(std::string(QM_WAVE_REGRESSIONS) + "/" + e->d_name);
    closedir(d);
    testing::internal::CaptureStderr(); // the loaders' warnings are expected here
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        std::ifstream in(f, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WaveFuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    testing::internal::GetCapturedStderr();
}
