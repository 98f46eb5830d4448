// Coefficient storage: a block of a huge page or more aligned to huge pages and offered to the
// system for them; anything smaller as any other storage.
#include "coefficient_storage.h"

#include "platform.h"

namespace storage {
namespace {

// Only whole huge pages inside a block are offered, so that a block never takes more memory than
// its own size.
constexpr std::size_t huge_page = platform::huge_page_size;
constexpr std::align_val_t huge_page_alignment{huge_page};

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes < huge_page) {
        return ::operator new(bytes);
    }
    void* block = ::operator new(bytes, huge_page_alignment);
    platform::offer_huge_pages(block, bytes / huge_page * huge_page);
    return block;
}

// Each block goes back through the delete that matches the new that gave it, told apart by its
// size as allocate told them: the aligned pair is glibc's aligned_alloc and free, and MinGW's
// _aligned_malloc and _aligned_free, whose blocks plain free must never take.
void release(void* block, std::size_t bytes) noexcept {
    if (bytes < huge_page) {
        ::operator delete(block);
    } else {
        ::operator delete(block, huge_page_alignment);
    }
}

}  // namespace storage
