// temp_folder.h -- a folder for a test's files that goes when the test is done
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

// A new folder in $TMPDIR (or /tmp) for a test's files, removed with all it holds when
// this goes, whether the test passed or failed. QM_KEEP_TEST_FILES=1 keeps it and says
// where. Only the process that made it removes it: a child forked for a death test
// that exits through its destructors leaves it to its parent.
struct TempFolder {
    std::string path; // no '/' at its end; empty if it could not be made
    pid_t owner;

    explicit TempFolder(const std::string &prefix) : owner(getpid())
    {
        std::string tmpl = ::testing::TempDir() + prefix + "XXXXXX";
        if (mkdtemp(&tmpl[0]))
            path = tmpl;
    }
    ~TempFolder()
    {
        if (path.empty() || getpid() != owner)
            return;
        const char *keep = std::getenv("QM_KEEP_TEST_FILES");
        if (keep && *keep && std::string(keep) != "0") {
            std::fprintf(stderr, "the test's files are kept in %s\n", path.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
};
