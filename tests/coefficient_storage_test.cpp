// The coefficients' storage: blocks of any size that hold what is put in them, the large ones
// placed on huge pages and offered to the system for them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "coefficient_storage.h"

namespace {

#if defined(__linux__)
// Whether a mapping's flags show the offer: qemu's user-mode emulation takes madvise as a hint and
// drops it.
#if defined(POLYNOM_UNDER_EMULATOR)
constexpr bool offer_shown = false;
#else
constexpr bool offer_shown = true;
#endif

// The flags of the mapping that holds `address`, as the kernel lists them ("rd wr mr ... hg").
std::string mapping_flags(const void* address) {
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        unsigned long long first = 0;
        unsigned long long last = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &first, &last) == 2) {
            inside = first <= at && at < last;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

// Why the kernel's flags of huge pages cannot be checked here, or nothing where they can: it has
// no transparent huge pages, or they are off.
std::string without_huge_pages() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(setting, modes)) {
        return "this kernel has no transparent huge pages";
    }
    return modes.find("[never]") != std::string::npos ? "transparent huge pages are off (never)"
                                                      : "";
}
#endif

// Blocks from below a huge page to several: each holds what is put in it and goes back as it
// came; from a huge page up each starts on one and, on Linux, is offered to the system for them.
TEST(CoefficientStorage, LargeBlocksStartOnAHugePageAndAreOfferedForThem) {
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    for (const std::size_t bytes :
         {std::size_t{8}, huge_page - 8, huge_page, huge_page + 8, 5 * huge_page + 24}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<char*>(storage::allocate(bytes));
        block[0] = 1;
        block[bytes - 1] = 2;
        if (bytes >= huge_page) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % huge_page, 0U);
#if defined(__linux__)
            if (offer_shown) {
                EXPECT_NE(mapping_flags(block).find(" hg"), std::string::npos)
                    << mapping_flags(block);
            }
#endif
        }
        storage::release(block, bytes);
    }
#if defined(__linux__) && defined(POLYNOM_UNDER_EMULATOR)
    GTEST_SKIP() << "the offer for huge pages is not seen under " POLYNOM_UNDER_EMULATOR
                    ", which drops madvise; the blocks themselves were checked";
#endif
}

#if defined(__linux__)
// Only whole huge pages are offered: the partial one at the end of a block stays with small
// pages, so that it never takes a whole huge page for a few bytes. The kernel keeps the range
// offered (flag "hg") a mapping of its own: the block's last whole huge page is in it, the page of
// its last byte is not.
TEST(CoefficientStorage, ThePartialHugePageAtABlocksEndIsNotOffered) {
    const std::string why = without_huge_pages();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    if (!offer_shown) {
        GTEST_SKIP() << "the offer for huge pages is not seen under an emulator, which drops "
                        "madvise";
    }
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    for (const std::size_t bytes : {huge_page + 8, 5 * huge_page + 24}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<char*>(storage::allocate(bytes));
        const char* const last_whole = block + bytes / huge_page * huge_page - 1;
        const char* const last = block + bytes - 1;
        EXPECT_NE(mapping_flags(last_whole).find(" hg"), std::string::npos)
            << mapping_flags(last_whole);
        EXPECT_EQ(mapping_flags(last).find(" hg"), std::string::npos) << mapping_flags(last);
        storage::release(block, bytes);
    }
}
#endif

}  // namespace
