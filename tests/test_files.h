// test_files.h -- whole files in and out, and temporary file names, for the tests
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tests/temp_folder.h"

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string &path)
{
    std::string text;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

inline void WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file name of this test process, in a folder of its own that goes when the process
// ends: tests run side by side, also from other build folders.
inline std::string Temp(const std::string &name)
{
    static TempFolder folder("qm_" + std::to_string(getpid()) + "_");
    return (folder.path.empty() ? ::testing::TempDir() + "qm_" : folder.path + "/") + name;
}
