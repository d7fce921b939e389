// The peak of heap memory in use, counted by the program's own operator new and delete
// (peak_memory.cpp replaces them in a benchmark that links it).
#pragma once

#include <cstddef>
#include <functional>

namespace taxi::bench {

// The most heap bytes in use at one time while work ran, beyond what was in use before it.
std::size_t peakHeapBytesOf(const std::function<void()>& work);

}  // namespace taxi::bench
