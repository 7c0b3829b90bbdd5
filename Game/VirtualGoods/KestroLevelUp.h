#pragma once
// The store kit's level-progress part (managed namespace "Kestro.LevelUp"), an in-memory stand-in:
// worlds hold inner worlds and scores, a level (a world) keeps its state and how often it was
// played and completed, and every call of the game is written down in order ("Start mainLevel",
// "IncScore mainLevel gemsScore 5") for the tests and the cloud-sync stand-in to read. Nothing is
// stored on the device. Main thread.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KestroKit::LevelUp
{
struct Score : Managed::ObjectHeader
{
    Managed::StringObject* _id = nullptr;
    double m_Value = 0.0; // the sum of every increment

    static Score* New(Managed::StringObject* id);
    Managed::StringObject* get_ID() { return _id; }
    void Inc(double amount) { m_Value += amount; }
    static void RegisterManagedClass();
};

// A score counted in units of a catalogue item (the gems collected in a run).
struct VirtualItemScore : Score
{
    Managed::StringObject* AssociatedItemId = nullptr;

    static VirtualItemScore* New(Managed::StringObject* id, Managed::StringObject* associatedItemId);
    static void RegisterManagedClass();
};

struct World : Managed::ObjectHeader
{
    Managed::StringObject* _id = nullptr;
    Managed::List<World*>* m_InnerWorlds = nullptr; // in the order added
    Managed::List<Score*>* m_Scores = nullptr;      // in the order added

    static World* New(Managed::StringObject* id);
    Managed::StringObject* get_ID() { return _id; }
    std::string ID() const;
    void AddInnerWorld(World* world);
    void AddScore(Score* score);
    // Null when this world holds no score of that id.
    Score* GetScore(Managed::StringObject* scoreId);
    // Adds to the named score; an id this world does not hold raises System.ArgumentException.
    void IncScore(Managed::StringObject* scoreId, double amount);
    static void RegisterManagedClass();

protected:
    void InitWorld(Managed::StringObject* id);
};

enum LevelState : int32_t
{
    Idle = 0,
    Running = 1,
    Paused = 2,
    Ended = 3,
    Completed = 4,
};
void RegisterManagedClass(LevelState*);

struct Level : World
{
    LevelState m_State = Idle;
    int32_t m_TimesPlayed = 0;    // starts from any state but Running
    int32_t m_TimesCompleted = 0; // completions set

    static Level* New(Managed::StringObject* id);
    LevelState get_State() { return m_State; }
    // From any state but Running: Running, and one more play. False (and nothing) while running.
    bool Start();
    // Running: Paused.
    void Pause();
    // Running or Paused: Ended, then completed through SetCompleted when asked, then the level
    // events' OnLevelEnded.
    void End(bool completed);
    // The runtime class's SetCompleted slot.
    void SetCompleted(bool completed);
    // The slot: true makes the level Completed (and counts it) whatever its state; false takes a
    // completed level back to Ended.
    void SetCompletedSlot(bool completed);
    static void RegisterManagedClass();
};

// The level-progress part's events (a static multicast delegate, null until someone listens).
struct RererAdOrezuz : Managed::ObjectHeader
{
    static inline Managed::DelegateObject* OnLevelEnded = nullptr; // (Level)

    // Calls the listeners in order; a managed raise passes through.
    static void RaiseLevelEnded(Level* level);
    static void ResetForTesting() { OnLevelEnded = nullptr; }
    static void RegisterManagedClass();
};

struct KestroLevelUp : Managed::ObjectHeader
{
    static inline World* s_InitialWorld = nullptr;

    // The world every lookup starts from (its inner worlds, depth first).
    static void Initialize(World* initialWorld);
    // The level of that id, null when there is none; before Initialize the lookup raises
    // System.InvalidOperationException.
    static Level* GetLevel(Managed::StringObject* levelId);
    static World* GetWorld(Managed::StringObject* worldId);
    // Every call made to the kit's worlds and levels, in order, once a test has reset the kit: a
    // player scores every frame and writes nothing down.
    static std::vector<std::string>& Calls();
    // Tests: not initialised, nothing written down yet, each call written down from now on.
    static void ResetForTesting();
    static void RegisterManagedClass();
};
} // namespace KestroKit::LevelUp
