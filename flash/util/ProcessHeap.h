#pragma once

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace flash {

// To be called first thing in a program's main, before anything is allocated.
//
// glibc starts by mapping every block over 128 KB on its own and by giving the top of the heap
// back to the system as soon as 128 KB of it lie free; as large blocks are freed it raises both
// limits, up to 32 MB and 64 MB. Meanwhile a program that reads and writes a movie of megabytes
// frees tens of megabytes at the end of every movie, and glibc hands them back, so the next
// movie touches each of their pages anew: a page fault every 4 KB, which on a busy machine costs
// several times the reading and writing itself. Starting at the limits glibc would end at keeps
// one movie's memory for the next, and holds at most 64 MB free.
inline void keepHeapBetweenMovies() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace flash
