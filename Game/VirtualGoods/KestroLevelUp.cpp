/*
 * Holds a tree of worlds in memory, with scores on each world and a small state machine on each
 * level. Lookups go depth first from the world given to Initialize, which has to run before
 * GetWorld or GetLevel. A level's completion passes through a managed virtual slot, so a subclass
 * can override it, and End tells the listeners only after the state is settled. Calls that change
 * worlds or levels are written to one shared list, but only after ResetForTesting has switched
 * recording on.
 */
#include "Game/VirtualGoods/KestroLevelUp.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

namespace KestroKit::LevelUp
{
namespace
{
constexpr const char* kLevelUpNamespace = "Kestro.LevelUp";
// Filled by Level::RegisterManagedClass and read by SetCompleted, so registration must come before
// the first completion.
const Managed::MethodRecord* s_SetCompletedSlot = nullptr;

template <typename T>
Managed::List<T*>* NewList()
{
    return static_cast<Managed::List<T*>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T*>>(), 0));
}

// The list's elements are references, so the element address points at a pointer and is read
// through once.
template <typename T>
T* At(Managed::List<T*>* list, int32_t index)
{
    return *static_cast<T**>(Managed::ListElementAddress(list, index));
}

// Capitalised as .NET writes a Boolean, which keeps the recorded text in the managed form.
const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// Off until ResetForTesting turns it on; nothing here turns it off again.
bool& RecordingLevelUpCalls()
{
    static bool s_Recording = false;
    return s_Recording;
}

// The call's text is made only when it is written down.
template <typename MakeText> void Record(MakeText&& makeText)
{
    // Callers record before they check arguments or state, so a call that is refused or does
    // nothing is written down too.
    if (RecordingLevelUpCalls())
        KestroLevelUp::Calls().push_back(makeText());
}

// Searches in preorder: with a holding b and c, and b holding d, the order is a, b, d, c. When two
// worlds share an id, the first in that order is returned. The inner worlds must form a tree,
// because visited worlds are not remembered.
World* FindWorld(World* world, Managed::StringObject* id)
{
    // A null entry in an inner list counts as no match, and the caller's loop goes on to the next
    // one.
    if (world == nullptr)
        return nullptr;
    if (Managed::StringEquals(world->_id, id))
        return world;
    // The list is null on a world whose InitWorld has not run; that reads as having no inner
    // worlds.
    for (int32_t i = 0; world->m_InnerWorlds != nullptr && i < world->m_InnerWorlds->m_Size; ++i)
        if (World* found = FindWorld(At(world->m_InnerWorlds, i), id))
            return found;
    return nullptr;
}
} // namespace

Score* Score::New(Managed::StringObject* id)
{
    auto* score = static_cast<Score*>(Managed::ObjectNewConstructed(Managed::ClassOf<Score>()));
    // The string reference is stored as given, so the score shares the caller's id object.
    score->_id = id;
    return score;
}

void Score::RegisterManagedClass()
{
    Managed::ClassBuilder<Score>(kGameAssemblyFileName, kLevelUpNamespace, "Score")
        .Field("_id", &Score::_id, Managed::kFieldPrivate)
        .Field("m_Value", &Score::m_Value, Managed::kFieldPrivate)
        .Method<&Score::get_ID>("get_ID")
        .Method<&Score::Inc>("Inc")
        .Done();
}

VirtualItemScore* VirtualItemScore::New(Managed::StringObject* id, Managed::StringObject* associatedItemId)
{
    auto* score = static_cast<VirtualItemScore*>(Managed::ObjectNewConstructed(Managed::ClassOf<VirtualItemScore>()));
    // The inherited id is set here because Score::New would allocate a plain Score.
    score->_id = id;
    score->AssociatedItemId = associatedItemId;
    return score;
}

void VirtualItemScore::RegisterManagedClass()
{
    // Passing Score's class as the parent makes this a Score to managed type tests; only the added
    // field is listed.
    Managed::ClassBuilder<VirtualItemScore>(kGameAssemblyFileName, kLevelUpNamespace, "VirtualItemScore",
                                            Managed::ClassOf<Score>())
        .Field("AssociatedItemId", &VirtualItemScore::AssociatedItemId)
        .Done();
}

// Shared by World::New and Level::New. Each world gets its own two lists, which AddInnerWorld and
// AddScore need before they can append.
void World::InitWorld(Managed::StringObject* id)
{
    _id = id;
    m_InnerWorlds = NewList<World>();
    m_Scores = NewList<Score>();
}

World* World::New(Managed::StringObject* id)
{
    auto* world = static_cast<World*>(Managed::ObjectNewConstructed(Managed::ClassOf<World>()));
    world->InitWorld(id);
    return world;
}

std::string World::ID() const
{
    return Internal::ToUTF8(_id);
}

void World::AddInnerWorld(World* world)
{
    // The null check follows the record, so the text has to cope with a null world itself.
    Record([&] { return "AddInnerWorld " + ID() + " " + (world != nullptr ? world->ID() : std::string("null")); });
    if (world == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, "Value cannot be null.\nParameter name: world"));
    // ListAdd takes the address of the element, here the local pointer. Duplicates are not
    // checked: a world added twice is listed twice.
    Managed::ListAdd(m_InnerWorlds, &world);
}

void World::AddScore(Score* score)
{
    Record([&] { return "AddScore " + ID() + " " + (score != nullptr ? Internal::ToUTF8(score->_id) : std::string("null")); });
    if (score == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, "Value cannot be null.\nParameter name: score"));
    // Two scores may share an id; GetScore then finds the earlier one, and IncScore reaches only
    // that.
    Managed::ListAdd(m_Scores, &score);
}

// Looks in this world only, not in its inner worlds, and skips null entries.
Score* World::GetScore(Managed::StringObject* scoreId)
{
    for (int32_t i = 0; m_Scores != nullptr && i < m_Scores->m_Size; ++i)
        if (Score* score = At(m_Scores, i); score != nullptr && Managed::StringEquals(score->_id, scoreId))
            return score;
    return nullptr;
}

void World::IncScore(Managed::StringObject* scoreId, double amount)
{
    Record([&] { return "IncScore " + ID() + " " + Internal::ToUTF8(scoreId) + " " + Managed::FormatDouble(amount); });
    Score* score = GetScore(scoreId);
    if (score == nullptr)
    {
        const std::string message = "World " + ID() + " has no score " + Internal::ToUTF8(scoreId) + ".";
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, message.c_str()));
    }
    // The amount is added without a range check: 5 and then 2.5 give 7.5, and a negative amount
    // lowers the score.
    score->Inc(amount);
}

void World::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<World>(kGameAssemblyFileName, kLevelUpNamespace, "World")
        .Field("_id", &World::_id, kFieldPrivate)
        .Field("m_InnerWorlds", &World::m_InnerWorlds, kFieldPrivate)
        .Field("m_Scores", &World::m_Scores, kFieldPrivate)
        .Method<&World::get_ID>("get_ID")
        .Method<&World::AddInnerWorld>("AddInnerWorld")
        .Method<&World::AddScore>("AddScore")
        .Method<&World::GetScore>("GetScore")
        .Method<&World::IncScore>("IncScore")
        .Done();
}

// An enum cannot have a static member function, so the unused pointer parameter picks this
// overload by type.
void RegisterManagedClass(LevelState*)
{
    Managed::ClassBuilder<LevelState>(kGameAssemblyFileName, kLevelUpNamespace, "LevelState").Done();
}

Level* Level::New(Managed::StringObject* id)
{
    auto* level = static_cast<Level*>(Managed::ObjectNewConstructed(Managed::ClassOf<Level>()));
    // World::New would allocate a World, so the level is allocated here and shares only the
    // set-up.
    level->InitWorld(id);
    return level;
}

bool Level::Start()
{
    Record([&] { return "Start " + ID(); });
    // A paused level passes this test, so resuming counts as another play: Start, Pause, Start
    // leaves m_TimesPlayed at 2.
    if (m_State == Running)
        return false;
    m_State = Running;
    ++m_TimesPlayed;
    return true;
}

void Level::Pause()
{
    Record([&] { return "Pause " + ID(); });
    if (m_State == Running)
        m_State = Paused;
}

void Level::End(bool completed)
{
    Record([&] { return "End " + ID() + " " + TrueFalse(completed); });
    // Idle, Ended and Completed levels stop here, so a second End neither counts again nor raises
    // the event again.
    if (m_State != Running && m_State != Paused)
        return;
    // Set before SetCompleted, so the slot starts from Ended. End(true) on a running level goes
    // Running, Ended, Completed.
    m_State = Ended;
    if (completed)
        SetCompleted(true);
    // Comes last so that listeners read the final state and the updated completion count.
    RererAdOrezuz::RaiseLevelEnded(this);
}

void Level::SetCompleted(bool completed)
{
    // A value type is passed by its address, whereas an object such as the level in
    // RaiseLevelEnded is passed as the pointer itself.
    void* args[] = {&completed};
    Internal::CallVirtual(this, s_SetCompletedSlot, args);
}

void Level::SetCompletedSlot(bool completed)
{
    // End(true) therefore leaves two lines, the End line first and then this one.
    Record([&] { return "SetCompleted " + ID() + " " + TrueFalse(completed); });
    // The current state is not checked, so setting true twice counts two completions. False never
    // lowers the count, and it changes the state only from Completed.
    if (completed)
    {
        m_State = Completed;
        ++m_TimesCompleted;
    }
    else if (m_State == Completed)
        m_State = Ended;
}

void Level::RegisterManagedClass()
{
    using namespace Managed;
    // The slot body is registered under the name SetCompleted. Registering the C++ SetCompleted
    // instead would make the virtual call dispatch to itself.
    ClassRecord* record = ClassBuilder<Level>(kGameAssemblyFileName, kLevelUpNamespace, "Level", ClassOf<World>())
                              .Field("m_State", &Level::m_State, kFieldPrivate)
                              .Field("m_TimesPlayed", &Level::m_TimesPlayed, kFieldPrivate)
                              .Field("m_TimesCompleted", &Level::m_TimesCompleted, kFieldPrivate)
                              .Method<&Level::get_State>("get_State")
                              .Method<&Level::Start>("Start")
                              .Method<&Level::Pause>("Pause")
                              .Method<&Level::End>("End")
                              .Method<&Level::SetCompletedSlot>("SetCompleted", kMethodPublic | kMethodVirtual)
                              .Done();
    s_SetCompletedSlot = Internal::DeclaredMethod(record, "SetCompleted");
}

void RererAdOrezuz::RaiseLevelEnded(Level* level)
{
    if (OnLevelEnded == nullptr)
        return;
    void* args[] = {level};
    Managed::ExceptionObject* exception = nullptr;
    // A listener's exception is caught in the out parameter and raised again for End's caller; the
    // level's state has already changed by then.
    Managed::DelegateInvoke(OnLevelEnded, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

void RererAdOrezuz::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<RererAdOrezuz>(kGameAssemblyFileName, kLevelUpNamespace, "RererAdOrezuz")
        .StaticField("OnLevelEnded", &RererAdOrezuz::OnLevelEnded)
        .Done();
}

void KestroLevelUp::Initialize(World* initialWorld)
{
    Record([&] { return "Initialize " + (initialWorld != nullptr ? initialWorld->ID() : std::string("null")); });
    // Replaces any earlier root. Passing null makes later lookups raise as if Initialize had not
    // run.
    s_InitialWorld = initialWorld;
}

Level* KestroLevelUp::GetLevel(Managed::StringObject* levelId)
{
    World* world = GetWorld(levelId);
    // The id may belong to a plain world. The managed type test must pass before the cast, which
    // checks nothing itself.
    if (world == nullptr || Managed::ObjectIsInstance(world, Managed::ClassOf<Level>()) == nullptr)
        return nullptr;
    return static_cast<Level*>(world);
}

World* KestroLevelUp::GetWorld(Managed::StringObject* worldId)
{
    // Keeps a missing set-up, which raises, apart from an unknown id, which gives null.
    if (s_InitialWorld == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException,
                                             "KestroLevelUp is not initialized."));
    return FindWorld(s_InitialWorld, worldId);
}

std::vector<std::string>& KestroLevelUp::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void KestroLevelUp::ResetForTesting()
{
    // Clears the root, the listeners and the list before recording starts, so a test sees only its
    // own calls.
    s_InitialWorld = nullptr;
    RererAdOrezuz::ResetForTesting();
    Calls().clear();
    RecordingLevelUpCalls() = true;
}

void KestroLevelUp::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroLevelUp>(kGameAssemblyFileName, kLevelUpNamespace, "KestroLevelUp")
        .StaticField("s_InitialWorld", &KestroLevelUp::s_InitialWorld, kFieldPrivate)
        .Method<&KestroLevelUp::Initialize>("Initialize")
        .Method<&KestroLevelUp::GetLevel>("GetLevel")
        .Method<&KestroLevelUp::GetWorld>("GetWorld")
        .Done();
}
} // namespace KestroKit::LevelUp
