// One number read from the start of a text, by the program's scanner or by a standard stream.
#ifndef POLYNOM_TESTS_READINGS_H
#define POLYNOM_TESTS_READINGS_H

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "number_read.h"

template <class T>
struct Reading {
    bool ok;
    std::size_t taken;  // characters consumed
    T value;            // meaningful when ok
    bool more;          // the scanner wanted more text, which it should never do at the end

    bool same_as(const Reading& other) const {
        return ok == other.ok && taken == other.taken && more == other.more &&
               (!ok || std::memcmp(&value, &other.value, sizeof value) == 0);  // -0 is not 0
    }
};

template <class T>
Reading<T> scan(const std::string& s) {
    T value{};
    text::ScanResult r{};
    if constexpr (std::is_same_v<T, int>) {
        r = text::scan_int(s.data(), s.data() + s.size(), true, value);
    } else {
        r = text::scan_double(s.data(), s.data() + s.size(), true, value);
    }
    return {r.status == text::Scan::ok, static_cast<std::size_t>(r.end - s.data()), value,
            r.status == text::Scan::more};
}

template <class T>
Reading<T> extract(const std::string& s) {
    std::istringstream is(s);
    T value{};
    is >> std::noskipws >> value;
    const bool ok = !is.fail();
    is.clear();
    const std::string rest{std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    return {ok, s.size() - rest.size(), value, false};
}

// A whole token read as one number: what the program does with the text at a prompt.
template <class T>
struct WholeReading {
    text::Verdict what;
    T value;  // meaningful for a number

    // The same as the extraction reading the token: a number exactly when it takes all of it.
    bool agrees_with(const std::string& s, const Reading<T>& extracted) const {
        const bool number = extracted.ok && extracted.taken == s.size();
        return (what == text::Verdict::number) == number &&
               (!number || std::memcmp(&value, &extracted.value, sizeof value) == 0);
    }
    // Text that is a number, or a number's text out of range, is accepted character by character
    // all the way: the reader never lets go of it early.
    bool started_all_the_way(const std::string& s) const {
        if (what == text::Verdict::not_a_number) {
            return true;
        }
        text::NumberPrefix start(std::is_same_v<T, int>);
        for (const char c : s) {
            if (!start.take(c)) {
                return false;
            }
        }
        return true;
    }
};

template <class T>
WholeReading<T> read_whole(const std::string& s) {
    T value{};
    const text::Verdict what = text::read_whole(s.data(), s.data() + s.size(), value);
    return {what, value};
}

// The reader's shortcut on the text followed by white space: where it takes a number, the text
// up to the white space it stops at is that number, read whole. The text is held in storage of
// its own size, so that a sanitizer sees any read past its end.
template <class T>
bool shortcut_agrees(const std::string& s) {
    std::vector<char> spaced(s.begin(), s.end());
    spaced.push_back(' ');
    T value{};
    const char* end = text::read_before_space(spaced.data(), spaced.data() + spaced.size(), value);
    if (end == nullptr) {
        return true;
    }
    const WholeReading<T> whole =
        read_whole<T>(std::string(spaced.data(), static_cast<std::size_t>(end - spaced.data())));
    return text::is_space(*end) && whole.what == text::Verdict::number &&
           std::memcmp(&value, &whole.value, sizeof value) == 0;
}

// The shortcut's reading of the text followed by white space: the value, where it takes all of
// the text.
template <class T>
bool shortcut_reads(const std::string& s, T& value) {
    std::vector<char> spaced(s.begin(), s.end());
    spaced.push_back('\n');
    const char* last = spaced.data() + spaced.size();
    return text::read_before_space(spaced.data(), last, value) == last - 1;
}

#endif  // POLYNOM_TESTS_READINGS_H
