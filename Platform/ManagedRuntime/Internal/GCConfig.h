#pragma once
// The one place that includes the collector: every file of the runtime sees the same
// thread-aware configuration, and std::thread stays unredirected (threads register themselves
// through ThreadAttach instead).

#ifndef GC_THREADS
#define GC_THREADS
#endif
#ifndef GC_NO_THREAD_REDIRECTS
#define GC_NO_THREAD_REDIRECTS
#endif
#include <gc/gc.h>
