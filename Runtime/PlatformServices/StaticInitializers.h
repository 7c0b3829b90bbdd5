#pragma once
// The engine's own start-up and shut-down work, run from a fixed table of initialiser pairs in
// order of their order value rather than in the order static constructors happen to run. Engine
// modules register their pair from a static constructor (order 0, or 1 for work that must follow
// every order-0 initialiser); the player runs the table once memory and threads are usable.

using StaticInitFunction = void (*)();

struct StaticInitializerEntry
{
    int order;
    StaticInitFunction init;    // may be null
    StaticInitFunction cleanup; // may be null
    bool done;
};

constexpr int kMaxStaticInitializers = 100;

// The table behind the functions below; constant-initialised so that registering from any static
// constructor is safe. Used from one thread (static construction, then the player's main thread).
class StaticInitializerTable
{
public:
    constexpr StaticInitializerTable() = default;

    // Ends the process, after printing why, when the table is full.
    void Register(StaticInitFunction init, StaticInitFunction cleanup, int order);
    // Sorts by order, then runs every initialiser not yet run; pairs registered by an initialiser
    // run in the same pass, after the sorted ones.
    void RunInitializers();
    // Every clean-up, last entry first.
    void RunCleanups();

    int GetCount() const { return m_Count; }
    const StaticInitializerEntry& GetEntry(int index) const;

private:
    StaticInitializerEntry m_Entries[kMaxStaticInitializers] = {};
    int m_Count = 0;
};

void RegisterStaticInitCleanup(StaticInitFunction init, StaticInitFunction cleanup, int order);
void RunStaticInitializers();
void RunStaticCleanups();

// What has been registered so far (start-up tests check that each library's pairs are present).
int GetStaticInitializerCount();
const StaticInitializerEntry& GetStaticInitializerEntry(int index);
// Whether a pair with this init and clean-up is registered.
bool IsStaticInitializerRegistered(StaticInitFunction init, StaticInitFunction cleanup);
