// Storage for the coefficient arrays: a large array in memory that the system may back with huge
// pages, so that its first touch costs a fault for every 2 MiB instead of every 4 KiB. Nothing of
// the platform is seen here; the definitions ask it.
#ifndef POLYNOM_COEFFICIENT_STORAGE_H
#define POLYNOM_COEFFICIENT_STORAGE_H

#include <cstddef>
#include <new>

namespace storage {

// `bytes` of storage for values of any type; throws std::bad_alloc where there is not that much.
void* allocate(std::size_t bytes);
// Gives back what allocate(bytes) gave.
void release(void* block, std::size_t bytes) noexcept;

// The allocator of containers that hold coefficients.
template <class T>
class Allocator {
  public:
    using value_type = T;

    Allocator() = default;
    // The same storage for another type, as containers convert an allocator.
    template <class U>
    // cppcheck-suppress noExplicitConstructor ; containers convert allocators implicitly
    Allocator(const Allocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(storage::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        storage::release(block, count * sizeof(T));
    }

    friend bool operator==(const Allocator& /*a*/, const Allocator& /*b*/) { return true; }
    friend bool operator!=(const Allocator& /*a*/, const Allocator& /*b*/) { return false; }
};

}  // namespace storage

#endif  // POLYNOM_COEFFICIENT_STORAGE_H
