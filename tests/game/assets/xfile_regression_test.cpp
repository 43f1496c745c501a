// xfile_regression_test.cpp -- replays the X fuzzer's seeds and the inputs it once tripped over
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/xfile/xfile_fuzz_one.h"

// Reads each entry of the fuzzer's seeds and regressions folders that does not start with a dot as
// raw bytes and hands it to XFileFuzzOne, with its path traced so a failure names the input.
TEST(XFileFuzzRegressions, KeptInputsLoadOrFailCleanly)
{
    std::vector<std::string> files;
    for (const char *dir : {QM_XFILE_FUZZ_DIR "/seeds", QM_XFILE_FUZZ_DIR "/regressions"}) {
        DIR *d = opendir(dir);
        ASSERT_NE(d, nullptr) << dir;
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                files.push_back(std::string(dir) + "/" + e->d_name);
        closedir(d);
    }
    // Without this, two empty folders would let the test pass having replayed nothing.
    EXPECT_FALSE(files.empty());
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        XFileFuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
}
