// image_regression_test.cpp -- replays the inputs the picture fuzzer once tripped over
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/image/image_fuzz_one.h"

// Each file in the folder goes whole to ImageFuzzOne, whose result is not looked at here: an input
// passes when the call returns without a fault. A missing folder fails the test, an empty one
// passes.
TEST(ImageFuzzRegressions, KeptInputsDecodeOrFailWithoutFault)
{
    DIR *d = opendir(QM_IMAGE_REGRESSIONS);
    ASSERT_NE(d, nullptr) << QM_IMAGE_REGRESSIONS;
    std::vector<std::string> files;
    // Skips "." and ".." along with hidden files.
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            files.push_back(std::string(QM_IMAGE_REGRESSIONS) + "/" + e->d_name);
    closedir(d);
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ImageFuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
}
