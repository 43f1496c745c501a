// image_regression_test.cpp -- replays the inputs the picture fuzzer once tripped over, and
// checks that its seeds (every BMP and PNG layout) decode
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "core/image.h"
#include "fuzz/image/image_fuzz_one.h"

// Reads whole picture files from two directories into memory and hands the bytes to the image
// code. The regression test looks at no result of ImageFuzzOne, so an input may decode or be
// refused, while a seed has to come out of LoadImageMemory as a picture.
static std::vector<std::string> FilesIn(const char *dir)
{
    std::vector<std::string> files;
    DIR *d = opendir(dir);
    EXPECT_NE(d, nullptr) << dir;
    // A directory that did not open has already failed the check above; the loop then ends at once
    // and the caller gets an empty list.
    while (dirent *e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.')
            files.push_back(std::string(dir) + "/" + e->d_name);
    if (d)
        closedir(d);
    return files;
}

static std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ImageFuzzRegressions, KeptInputsDecodeOrFailWithoutFault)
{
    for (const std::string &f : FilesIn(QM_IMAGE_REGRESSIONS)) {
        SCOPED_TRACE(f);
        std::string bytes = Bytes(f);
        ImageFuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
}

TEST(ImageFuzzRegressions, EverySeedDecodes)
{
    std::vector<std::string> seeds = FilesIn(QM_IMAGE_SEEDS);
    // Without this an empty seed directory would pass, as the loop would have nothing to decode.
    EXPECT_FALSE(seeds.empty());
    for (const std::string &f : seeds) {
        std::string bytes = Bytes(f);
        Image img;
        std::string why;
        EXPECT_TRUE(LoadImageMemory(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(),
                                    f.c_str(), &img, &why))
            << f << ": " << why;
    }
}
