// A directory of a test's own for the files that it gives the program or takes from it, made
// afresh (so that tests run side by side never share a file) and removed with what it holds.
#ifndef POLYNOM_TESTS_SCRATCH_DIRECTORY_H
#define POLYNOM_TESTS_SCRATCH_DIRECTORY_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class ScratchDirectory {
  public:
    // Made in the tests' temporary directory, its name starting with `prefix`.
    explicit ScratchDirectory(const std::string& prefix) {
        std::string pattern = testing::TempDir() + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
        EXPECT_FALSE(path_.empty()) << std::strerror(errno);
    }
    ~ScratchDirectory() {
        for (const std::string& file : files_) {
            unlink(file.c_str());
        }
        if (!path_.empty()) {
            rmdir(path_.c_str());
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ScratchDirectory(ScratchDirectory&&) = delete;
    ScratchDirectory& operator=(ScratchDirectory&&) = delete;

    // The path of a file named `name` in it, removed with it.
    std::string file(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }

  private:
    std::string path_;
    std::vector<std::string> files_;
};

#endif  // POLYNOM_TESTS_SCRATCH_DIRECTORY_H
