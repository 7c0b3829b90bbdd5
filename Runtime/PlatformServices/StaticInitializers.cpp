/*
 * Keeps a table of start-up and cleanup function pairs and runs them in a set order. Pairs are
 * registered first; RunInitializers then sorts them by order, lowest first, and calls each
 * initialiser once. RunCleanups walks the table backwards, so what started last is cleaned up
 * first. The free functions all work on the one table here.
 */
#include "Runtime/PlatformServices/StaticInitializers.h"

#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace
{
// constinit has the table ready before any constructor of a global runs, so such constructors may
// register pairs.
constinit StaticInitializerTable g_StaticInitializers;
} // namespace

void StaticInitializerTable::Register(StaticInitFunction init, StaticInitFunction cleanup, int order)
{
    if (m_Count >= kMaxStaticInitializers)
    {
        // Nothing can run without its start-up work; a bigger table is a build change.
        PrintConsole("Too many static initializers registered: the table holds %d entries.\n",
                     kMaxStaticInitializers);
        std::abort();
    }
    m_Entries[m_Count] = StaticInitializerEntry{order, init, cleanup, false};
    ++m_Count;
}

void StaticInitializerTable::RunInitializers()
{
    // Stable, so equal orders keep registration order.
    std::stable_sort(m_Entries, m_Entries + m_Count,
                     [](const StaticInitializerEntry& a, const StaticInitializerEntry& b)
                     { return a.order < b.order; });
    // m_Count is read again each step: an initialiser may register more pairs.
    for (int i = 0; i < m_Count; ++i)
    {
        StaticInitializerEntry& entry = m_Entries[i];
        if (entry.init && !entry.done)
        {
            // Marked before the call, so a nested or repeated run does not start it again. A pair
            // added by init goes to the end and runs after the present ones, whatever its order.
            entry.done = true;
            entry.init();
        }
    }
}

void StaticInitializerTable::RunCleanups()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        // Either half of a pair may be null and is then passed over.
        if (m_Entries[i].cleanup)
            m_Entries[i].cleanup();
    }
}

const StaticInitializerEntry& StaticInitializerTable::GetEntry(int index) const
{
    assert(index >= 0 && index < m_Count);
    return m_Entries[index];
}

void RegisterStaticInitCleanup(StaticInitFunction init, StaticInitFunction cleanup, int order)
{
    g_StaticInitializers.Register(init, cleanup, order);
}

void RunStaticInitializers()
{
    g_StaticInitializers.RunInitializers();
}
void RunStaticCleanups()
{
    g_StaticInitializers.RunCleanups();
}
int GetStaticInitializerCount()
{
    return g_StaticInitializers.GetCount();
}
const StaticInitializerEntry& GetStaticInitializerEntry(int index)
{
    return g_StaticInitializers.GetEntry(index);
}

bool IsStaticInitializerRegistered(StaticInitFunction init, StaticInitFunction cleanup)
{
    for (int i = 0; i < g_StaticInitializers.GetCount(); ++i)
    {
        const StaticInitializerEntry& entry = g_StaticInitializers.GetEntry(i);
        if (entry.init == init && entry.cleanup == cleanup)
            return true;
    }
    return false;
}
