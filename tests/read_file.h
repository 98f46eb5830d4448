// A whole file read at once, as bytes: the tests' documents, data files and the output of a run.
#ifndef POLYNOM_TESTS_READ_FILE_H
#define POLYNOM_TESTS_READ_FILE_H

#include <fstream>
#include <iterator>
#include <string>

// The bytes of the file at `path`, none where it cannot be opened (see file_exists).
inline std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whether the file at `path` can be opened for reading.
inline bool file_exists(const std::string& path) {
    return std::ifstream(path, std::ios::binary).is_open();
}

#endif
