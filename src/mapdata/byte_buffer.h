#pragma once
// A byte vector whose growth leaves new bytes uninitialised: whole files are
// read straight into it, so zero-filling them first would only cost time.
//
// Buffers of a megabyte and more (the statics images) are mapped straight
// from the system and asked to be backed by huge pages: a full map's images
// then cost a few dozen page faults instead of tens of thousands, which is
// much of the time of a Load, a reallocation or a whole-map edit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace morvane {

namespace large_pages {

inline constexpr size_t HugePage = size_t{2} << 20;
// Below this a buffer comes from the ordinary heap. In the sanitizer build
// every buffer does, so that AddressSanitizer watches their bounds.
#ifdef MORVANE_SANITIZE
inline constexpr size_t Threshold = SIZE_MAX;
#else
inline constexpr size_t Threshold = size_t{1} << 20;
#endif

// Maps at least `bytes` (a multiple of HugePage) aligned to HugePage; throws
// std::bad_alloc.
void* Map(size_t bytes);
void Unmap(void* place, size_t bytes);

inline size_t RoundUp(size_t bytes) {
    return (bytes + HugePage - 1) / HugePage * HugePage;
}

} // namespace large_pages

template <class T> struct DefaultInitAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = DefaultInitAllocator<U>; };
    using std::allocator<T>::allocator;

    T* allocate(size_t count) {
        const size_t bytes = count * sizeof(T);
        if (bytes < large_pages::Threshold)
            return std::allocator<T>::allocate(count);
        return static_cast<T*>(large_pages::Map(large_pages::RoundUp(bytes)));
    }
    void deallocate(T* place, size_t count) {
        const size_t bytes = count * sizeof(T);
        if (bytes < large_pages::Threshold)
            std::allocator<T>::deallocate(place, count);
        else
            large_pages::Unmap(place, large_pages::RoundUp(bytes));
    }

    template <class U> void construct(U* place) { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

// The same for the whole-map working arrays of other types.
template <class T> using LargeVector = std::vector<T, DefaultInitAllocator<T>>;

} // namespace morvane
