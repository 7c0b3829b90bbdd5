#pragma once
// Containers of managed references that the collector scans: their buffers and nodes come from
// libgc's traceable allocator (roots while they live, freed with the container).

#ifndef GC_THREADS
#define GC_THREADS
#endif
#ifndef GC_NO_THREAD_REDIRECTS
#define GC_NO_THREAD_REDIRECTS
#endif
#include <gc/gc.h>
#include <gc/gc_allocator.h>

#include <functional>
#include <unordered_map>
#include <vector>

namespace OrvexEngine
{
namespace UI
{
template <typename T>
using TracedVector = std::vector<T, traceable_allocator<T>>;

template <typename K, typename V>
using TracedPointerMap =
    std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, traceable_allocator<std::pair<const K, V>>>;
} // namespace UI
} // namespace OrvexEngine
