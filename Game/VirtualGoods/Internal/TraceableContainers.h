#pragma once
// Containers of managed references that the collector scans: their nodes and buffers come from
// libgc's traceable allocator. Keys compare exactly (case included).

#ifndef GC_THREADS
#define GC_THREADS
#endif
#ifndef GC_NO_THREAD_REDIRECTS
#define GC_NO_THREAD_REDIRECTS
#endif
#include <gc/gc.h>
#include <gc/gc_allocator.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace KestroKit
{
template <typename T>
using TracedVector = std::vector<T, traceable_allocator<T>>;

template <typename V>
using TracedMap = std::unordered_map<std::string, V, std::hash<std::string>, std::equal_to<std::string>,
                                     traceable_allocator<std::pair<const std::string, V>>>;
} // namespace KestroKit
