// The tools' operator new and delete: every block is wiped before it goes
// back to the C library. A configuration's plain text ends up in memory the
// tools do not own (the XML parser's copy of the text, the strings of the
// parsed entries, of findings and of JSON documents), and all of it is freed
// through here. Blocks the C library allocates itself are not covered.

#include <malloc.h>
#include <string.h>
#include <cstdio>

#include <cstdlib>
#include <new>

namespace {

void* OrNull(size_t size) noexcept { return std::malloc(size ? size : 1); }

// aligned_alloc takes whole multiples of the alignment only.
void* AlignedOrNull(size_t size, std::align_val_t alignment) noexcept {
    const size_t a = static_cast<size_t>(alignment);
    const size_t rounded = (size + a - 1) / a * a;
    return aligned_alloc(a, rounded ? rounded : a);
}

// What operator new does when memory runs out: the new handler, else the end.
template <typename Attempt>
void* OrNewHandler(Attempt attempt) {
    for (;;) {
        if (void* p = attempt()) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) {
            std::fputs("out of memory\n", stderr);
            std::abort();
        }
        handler();
    }
}

void Release(void* p) noexcept {
    if (!p) return;
    explicit_bzero(p, malloc_usable_size(p));
    std::free(p);
}

}  // namespace

// NOLINTBEGIN(misc-new-delete-overloads): every form is replaced, each pair here
void* operator new(size_t size) {
    return OrNewHandler([size] { return OrNull(size); });
}
void* operator new[](size_t size) {
    return OrNewHandler([size] { return OrNull(size); });
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return OrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return OrNull(size); }
void* operator new(size_t size, std::align_val_t a) {
    return OrNewHandler([size, a] { return AlignedOrNull(size, a); });
}
void* operator new[](size_t size, std::align_val_t a) {
    return OrNewHandler([size, a] { return AlignedOrNull(size, a); });
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedOrNull(size, a); }
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedOrNull(size, a); }

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
// NOLINTEND(misc-new-delete-overloads)
