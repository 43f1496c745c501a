// alloc_counter.h -- counts the allocations a test program makes while asked to, and
// refuses the large ones when asked, as a machine short of memory would
//
// Replaces the global operator new and delete (malloc and free underneath), so include
// it in one file of a test program only. Counters are atomic: the read-ahead thread
// allocates too.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<bool> countAllocations;
static std::atomic<long> allocations;
static std::atomic<size_t> refuseAllocationsFrom; // 0: none; else every block this large or more

// The replacements are matched: every new takes from malloc, every delete gives to free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    if (countAllocations)
        allocations++;
    size_t refuse = refuseAllocationsFrom;
    if (refuse && n >= refuse)
        return nullptr;
    return std::malloc(n ? n : 1);
}
void *operator new(std::size_t n)
{
    if (void *p = operator new(n, std::nothrow))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
