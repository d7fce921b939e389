#include "peak_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Every block carries its size in front, so that delete knows what it gives back; the
// front is as large as the strictest alignment new must keep.
constexpr std::size_t FRONT = alignof(std::max_align_t);

std::atomic<std::size_t> bytesInUse{0};
std::atomic<std::size_t> peakBytes{0};

void* allocate(std::size_t size)
{
    void* block = std::malloc(size + FRONT);
    if (!block) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = bytesInUse.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
    return static_cast<char*>(block) + FRONT;
}

void release(void* pointer) noexcept
{
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - FRONT;
    bytesInUse.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace taxi::bench {

std::size_t peakHeapBytesOf(const std::function<void()>& work)
{
    const std::size_t before = bytesInUse.load();
    peakBytes.store(before);
    work();
    return peakBytes.load() - before;
}

}  // namespace taxi::bench
