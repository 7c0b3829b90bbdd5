// The animation and audio wrappers' script side over recording stand-ins put into their slots:
// default arguments, the state-information hash tests, the event record, the enumerator, the
// finalizers of the native-backed curve and gradient, AudioSettings' subscribers, and the table
// of every slot these families use resolving to a registered native of the same C++ type.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;

// Walks the linked list of all slots and compares the whole text, parameter list included, so
// overloads of one method stay apart. The answer is nullptr when no slot has that text.
InternalCallSlotBase* WrapperSlotNamed(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

// Puts stand-ins into slots for one test and gives the real functions back after it.
class WrapperSlotStandIns
{
public:
    template <typename F> void Put(const char* text, F* function)
    {
        InternalCallSlotBase* slot = WrapperSlotNamed(text);
        ASSERT_NE(slot, nullptr) << text;
        m_Saved.emplace_back(slot, slot->Exchange(reinterpret_cast<InternalCallFunction>(function)));
    }
    ~WrapperSlotStandIns()
    {
        // The slots are restored last to first, because one slot may have been replaced twice. If
        // B and then C were put over the real function, the saved values are the real one and then
        // B. Going backwards ends with the real one, while going forwards would leave B.
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            it->first->Exchange(it->second);
    }

private:
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Saved;
};

// What the stand-ins saw.
struct WrapperRecorded
{
    std::vector<std::string> calls;
    // Every numeric argument is kept as a double, so one list can hold integers and floats in call
    // order. The 32-bit integers and floats recorded here convert exactly.
    std::vector<double> numbers;
    std::vector<std::string> logs;
    int32_t stateCount = 0;
    // Assigning a fresh record empties the lists and also sets stateCount back to 0, so a test
    // that needs a count must set it after this call.
    void Clear() { *this = WrapperRecorded(); }
} g_WrapperSeen;

// A small fixed table replaces real hashing: "Run" is 10, "Base Layer.Run" is 20, "Base.Run" is 30
// and "Jump" is 40. Anything else is -1. The records in the tests are filled with the same
// numbers, so a name matches exactly the field meant for it.
int32_t HashStandIn(Str name)
{
    g_WrapperSeen.calls.push_back("StringToHash");
    const std::string text = Managed::StringToUTF8(name);
    return text == "Base.Run" ? 30 : text == "Run" ? 10 : text == "Base Layer.Run" ? 20 : text == "Jump" ? 40 : -1;
}
void AnimatorPlayStandIn(Obj, int32_t hash, int32_t layer, float time)
{
    g_WrapperSeen.calls.push_back("Play");
    g_WrapperSeen.numbers.insert(g_WrapperSeen.numbers.end(), {double(hash), double(layer), double(time)});
}
void SetFloatStandIn(Obj, int32_t id, float value)
{
    g_WrapperSeen.calls.push_back("SetFloatID");
    g_WrapperSeen.numbers.insert(g_WrapperSeen.numbers.end(), {double(id), double(value)});
}
::AnimatorStateInfo StateInfoStandIn(Obj, int32_t layer)
{
    ::AnimatorStateInfo info;
    // The short name, path and full path get the table's numbers for the three spellings of "Run",
    // and the tag gets the one for "Jump".
    info.m_Name = 10;
    info.m_Path = 20;
    info.m_FullPath = 30;
    info.m_NormalizedTime = 0.25f;
    info.m_Length = 1.5f;
    info.m_Tag = 40;
    // The layer is returned as the loop field, so a call with layer 1 shows both that the argument
    // arrived and that a nonzero value reads as looping.
    info.m_Loop = layer;
    return info;
}
bool PlayDefaultStandIn(Obj, int32_t mode)
{
    g_WrapperSeen.calls.push_back("PlayDefaultAnimation");
    g_WrapperSeen.numbers.push_back(mode);
    return false;
}
// Answers false on purpose. The test expects Play(name) to return true all the same, which shows
// that the wrapper does not pass this result on.
bool AnimationPlayStandIn(Obj, Str, int32_t mode)
{
    g_WrapperSeen.calls.push_back("Play");
    g_WrapperSeen.numbers.push_back(mode);
    return false;
}
Obj PlayQueuedStandIn(Obj, Str, int32_t queue, int32_t mode)
{
    g_WrapperSeen.calls.push_back("PlayQueued");
    g_WrapperSeen.numbers.insert(g_WrapperSeen.numbers.end(), {double(queue), double(mode)});
    return nullptr;
}
int32_t StateCountStandIn(Obj)
{
    return g_WrapperSeen.stateCount;
}
// Records each index asked for, which gives the enumerator test the order of its walk.
Obj StateAtIndexStandIn(Obj, int32_t index)
{
    g_WrapperSeen.numbers.push_back(index);
    // Clips change during the walk: the second step adds one.
    if (index == 1)
        ++g_WrapperSeen.stateCount;
    return nullptr;
}
void SourcePlayStandIn(Obj, uint64_t delay)
{
    g_WrapperSeen.calls.push_back("Play");
    g_WrapperSeen.numbers.push_back(double(delay));
}
void SourcePauseStandIn(Obj self)
{
    // A lost object is recorded under a different name, so a wrapper that failed to pass itself
    // would not match the expected "Pause".
    g_WrapperSeen.calls.push_back(self != nullptr ? "Pause" : "Pause(null)");
}
void WrapperLogStandIn(int32_t level, Str message, Obj)
{
    // The level is put before the text, so an expected entry starting with "2:" checks both the
    // severity and the message.
    g_WrapperSeen.logs.push_back(std::to_string(level) + ":" + Managed::StringToUTF8(message));
}
void RaisingCleanup(Obj)
{
    // The call is recorded before the exception is raised. Otherwise the test could not tell a
    // cleanup that failed from one that never ran.
    g_WrapperSeen.calls.push_back("Cleanup");
    RaiseNullReferenceExceptionFormat("cleanup failed");
}

// Static subscribers of the configuration notice.
struct ConfigurationListener : Managed::ObjectHeader
{
    // The subscribers are static methods with no object to hold state, so they write through this
    // pointer. The test must set it before the first notice, and its list must outlive every
    // subscription.
    static inline std::vector<std::string>* s_Heard = nullptr;
    static void First(bool changed) { s_Heard->push_back(changed ? "first:changed" : "first"); }
    static void Second(bool) { s_Heard->push_back("second"); }
    static void Throwing(bool)
    {
        s_Heard->push_back("throwing");
        RaiseNullReferenceExceptionFormat("subscriber failed");
    }
    static void RegisterManagedClass()
    {
        // The methods are registered because a handler is built from a method record, which the
        // test looks up by these names.
        Managed::ClassBuilder<ConfigurationListener>("Tests.dll", "Tests", "ConfigurationListener")
            .Method<&ConfigurationListener::First>("First", Managed::kMethodPublic | Managed::kMethodStatic)
            .Method<&ConfigurationListener::Second>("Second", Managed::kMethodPublic | Managed::kMethodStatic)
            .Method<&ConfigurationListener::Throwing>("Throwing", Managed::kMethodPublic | Managed::kMethodStatic)
            .Done();
    }
};
class AnimationAudioWrappersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        // The record is global, so without this a test would see the calls of the one before it.
        g_WrapperSeen.Clear();
        m_StandIns.Put("OrvexEngine.Debug::Internal_Log(System.Int32,System.String,OrvexEngine.Object)", &WrapperLogStandIn);
        m_StandIns.Put("OrvexEngine.Animator::StringToHash(System.String)", &HashStandIn);
    }
    // Makes the object without calling its constructor. That is enough for wrappers whose natives
    // are replaced, and it keeps constructor calls out of the record.
    template <class T> T* Make() { return static_cast<T*>(Managed::ObjectNew(Managed::ClassOf<T>())); }

    WrapperSlotStandIns m_StandIns;
};

TEST_F(AnimationAudioWrappersTest, MembersPassTheirDefaultArguments)
{
    m_StandIns.Put("OrvexEngine.Animator::Play(System.Int32,System.Int32,System.Single)", &AnimatorPlayStandIn);
    m_StandIns.Put("OrvexEngine.Animator::SetFloatID(System.Int32,System.Single)", &SetFloatStandIn);
    m_StandIns.Put("OrvexEngine.Animation::PlayDefaultAnimation(OrvexEngine.PlayMode)", &PlayDefaultStandIn);
    m_StandIns.Put("OrvexEngine.Animation::Play(System.String,OrvexEngine.PlayMode)", &AnimationPlayStandIn);
    m_StandIns.Put("OrvexEngine.Animation::PlayQueued(System.String,OrvexEngine.QueueMode,OrvexEngine.PlayMode)",
                   &PlayQueuedStandIn);
    m_StandIns.Put("OrvexEngine.AudioSource::Play(System.UInt64)", &SourcePlayStandIn);
    m_StandIns.Put("OrvexEngine.AudioSource::INTERNAL_CALL_Pause(OrvexEngine.AudioSource)", &SourcePauseStandIn);
    auto* animator = Make<OrvexEngine::Animator>();
    auto* animation = Make<OrvexEngine::Animation>();
    auto* source = Make<OrvexEngine::AudioSource>();
    Managed::StringObject* run = Managed::StringNew("Run");
    // Negative infinity is what the native must receive when the caller gives no time. A 0 there
    // would be a real position and could not be told apart from an explicit start.
    constexpr double kNoTime = -std::numeric_limits<double>::infinity();

    // One row is one call, with the natives it must reach in order and the numbers they must
    // receive.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> calls;
        std::vector<double> numbers;
    };
    // In the first row "Run" is hashed to 10, then Play gets 10, layer 1 and the no-time value.
    // The rows without a mode expect 0, StopAll expects 4 and PlayNow expects 2, so these numbers
    // pin both the defaults and the values of the enumerators.
    const Case cases[] = {
        {"Animator.Play(name, layer)", [&] { animator->Play(run, 1); }, {"StringToHash", "Play"}, {10, 1, kNoTime}},
        {"Animator.Play(name, layer, time)", [&] { animator->Play(run, 0, 0.5f); }, {"StringToHash", "Play"}, {10, 0, 0.5}},
        {"Animator.SetFloat(id, value)", [&] { animator->SetFloat(7, 2.5f); }, {"SetFloatID"}, {7, 2.5}},
        {"Animation.Play()", [&] { animation->Play(); }, {"PlayDefaultAnimation"}, {0}},
        {"Animation.Play(StopAll)", [&] { animation->Play(OrvexEngine::PlayMode::StopAll); }, {"PlayDefaultAnimation"}, {4}},
        {"Animation.Play(name) answers true",
         [&] { EXPECT_TRUE(animation->Play(run)); },
         {"Play"},
         {0}},
        {"Animation.PlayQueued(name, PlayNow)",
         [&] { animation->PlayQueued(run, OrvexEngine::QueueMode::PlayNow); },
         {"PlayQueued"},
         {2, 0}},
        {"AudioSource.Play()", [&] { source->Play(); }, {"Play"}, {0}},
        {"AudioSource.Play(44100)", [&] { source->Play(44100); }, {"Play"}, {44100}},
        {"AudioSource.Pause()", [&] { source->Pause(); }, {"Pause"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared before each row, since the comparison is with the full lists and not with their
        // last entries.
        g_WrapperSeen.Clear();
        c.call();
        EXPECT_EQ(g_WrapperSeen.calls, c.calls);
        EXPECT_EQ(g_WrapperSeen.numbers, c.numbers);
    }
}

// Checks that a name test accepts any of a record's name hashes while a tag test looks at the tag
// alone, and that the transition type is read as separate bits.
TEST_F(AnimationAudioWrappersTest, StateAndTransitionRecordsTestTheirHashes)
{
    m_StandIns.Put("OrvexEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", &StateInfoStandIn);
    auto* animator = Make<OrvexEngine::Animator>();
    const OrvexEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(1);
    EXPECT_EQ(info.get_shortNameHash(), 10);
    EXPECT_EQ(info.get_nameHash(), 20);
    EXPECT_EQ(info.get_fullPathHash(), 30);
    EXPECT_FLOAT_EQ(info.get_length(), 1.5f);
    EXPECT_TRUE(info.get_loop());
    // The three spellings hash to 10, 20 and 30, the short name, path and full path of the record,
    // and each of them counts as the state's name.
    for (const char* name : {"Run", "Base Layer.Run", "Base.Run"})
        EXPECT_TRUE(info.IsName(Managed::StringNew(name))) << name;
    // "Jump" hashes to 40, which this record holds only as its tag. It must therefore fail as a
    // name and pass as a tag, and "Run" must do the opposite.
    EXPECT_FALSE(info.IsName(Managed::StringNew("Jump")));
    EXPECT_TRUE(info.IsTag(Managed::StringNew("Jump")));
    EXPECT_FALSE(info.IsTag(Managed::StringNew("Run")));

    OrvexEngine::AnimatorTransitionInfo transition{};
    transition.m_FullPath = 30;
    transition.m_Name = 10;
    transition.m_UserName = 40;
    // Bit 2 means entry and bit 4 means exit. The value 6 has both, so the getters must test their
    // own bit and not compare the whole number.
    const std::pair<int32_t, std::pair<bool, bool>> types[] = {{0, {false, false}}, {2, {true, false}},
                                                               {4, {false, true}}, {6, {true, true}}};
    for (const auto& [type, expected] : types)
    {
        transition.m_TransitionType = type;
        EXPECT_EQ(transition.get_entry(), expected.first) << type;
        EXPECT_EQ(transition.get_exit(), expected.second) << type;
    }
    g_WrapperSeen.Clear();
    EXPECT_TRUE(transition.IsName(Managed::StringNew("Base.Run")));
    // The hash of "Base.Run" is 30, which is not the short name's 10 but does equal the full path.
    // Reaching that match takes two calls of the hash function.
    EXPECT_EQ(g_WrapperSeen.calls.size(), 2u) << "the full path is hashed a second time";
    EXPECT_TRUE(transition.IsName(Managed::StringNew("Run")));
    EXPECT_TRUE(transition.IsUserName(Managed::StringNew("Jump")));
    // The hash 40 belongs to the user name, which IsName must not consult.
    EXPECT_FALSE(transition.IsName(Managed::StringNew("Jump")));
}

TEST_F(AnimationAudioWrappersTest, AnEventRecordStartsEmptyAndWarnsWhenReadFromTheOtherSource)
{
    OrvexEngine::AnimationEvent* event = OrvexEngine::AnimationEvent::New();
    ASSERT_NE(event->get_functionName(), nullptr);
    ASSERT_NE(event->get_stringParameter(), nullptr);
    EXPECT_EQ(Managed::StringToUTF8(event->get_functionName()), "");
    EXPECT_EQ(Managed::StringToUTF8(event->get_stringParameter()), "");
    EXPECT_EQ(event->get_messageOptions(), OrvexEngine::SendMessageOptions::RequireReceiver);
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());
    // The data setter is another way to write the string parameter, so the text is read back
    // through that getter.
    event->set_data(Managed::StringNew("coin"));
    EXPECT_EQ(Managed::StringToUTF8(event->get_stringParameter()), "coin");

    auto* state = Make<OrvexEngine::AnimationState>();
    event->m_StateSender = state;
    // With the animator as the source, only the request for an animation state is wrong. Three
    // getters are called, and exactly one warning may appear.
    event->m_Source = OrvexEngine::AnimationEventSource::Animator;
    event->m_AnimatorStateInfo.m_FullPath = 30;
    EXPECT_EQ(event->get_animationState(), state) << "the field is returned all the same";
    EXPECT_EQ(event->get_animatorStateInfo().m_FullPath, 30);
    (void)event->get_animatorClipInfo();
    EXPECT_EQ(g_WrapperSeen.logs, std::vector<std::string>{"2:AnimationEvent was not fired by Animation component, you "
                                                    "shouldn't use AnimationEvent.animationState"});
    // The earlier warning has to go, because the next comparison is with the whole list.
    g_WrapperSeen.Clear();
    // With the legacy source the roles are reversed: the state is returned quietly, and the two
    // animator getters warn once each, in the order they are called.
    event->m_Source = OrvexEngine::AnimationEventSource::Legacy;
    EXPECT_EQ(event->get_animationState(), state);
    (void)event->get_animatorStateInfo();
    (void)event->get_animatorClipInfo();
    EXPECT_EQ(g_WrapperSeen.logs,
              (std::vector<std::string>{
                  "2:AnimationEvent was not fired by Animator component, you shouldn't use "
                  "AnimationEvent.animatorStateInfo",
                  "2:AnimationEvent was not fired by Animator component, you shouldn't use "
                  "AnimationEvent.animatorClipInfo"}));
}

TEST_F(AnimationAudioWrappersTest, TheEnumeratorAsksTheCountOnEveryStep)
{
    m_StandIns.Put("OrvexEngine.Animation::GetStateCount()", &StateCountStandIn);
    m_StandIns.Put("OrvexEngine.Animation::GetStateAtIndex(System.Int32)", &StateAtIndexStandIn);
    // The walk starts with two states. Reading index 1 raises the count to 3, so index 2 is
    // visited as well, and the walk ends when 3 is no longer below the count. An enumerator that
    // stored the count at the start would stop after 0 and 1.
    g_WrapperSeen.stateCount = 2;
    auto* animation = Make<OrvexEngine::Animation>();
    auto* walk = static_cast<OrvexEngine::AnimationEnumerator*>(animation->GetEnumerator());
    // The index starts one before the first state, so MoveNext must be called before the first
    // read.
    EXPECT_EQ(walk->m_CurrentIndex, -1);
    while (walk->MoveNext())
        (void)walk->get_Current();
    EXPECT_EQ(g_WrapperSeen.numbers, (std::vector<double>{0, 1, 2})) << "in index order, one more after the change";
    walk->Reset();
    EXPECT_EQ(walk->m_CurrentIndex, -1);
    // Without its animation the enumerator has no count to ask for, and it must raise a script
    // exception.
    walk->m_Outer = nullptr;
    EXPECT_EQ(CatchRaise([&] { walk->MoveNext(); }).className, "NullReferenceException");
}

TEST_F(AnimationAudioWrappersTest, CurveAndGradientFinalizersFreeTheirRecordAndRaiseACleanupFailureAfterwards)
{
    // The real natives are needed for the first half, since the constructors must make real
    // records before the finalizers can free them.
    RegisterAnimationInternalCalls();
    RegisterGradientInternalCalls();
    OrvexEngine::AnimationCurve* curve = OrvexEngine::AnimationCurve::New();
    OrvexEngine::Gradient* gradient = OrvexEngine::Gradient::New();
    ASSERT_NE(curve->m_Ptr, nullptr);
    ASSERT_NE(gradient->m_Ptr, nullptr);
    // A curve with no keys evaluates to 0 at any time, so the call shows that the record works
    // before it is freed.
    EXPECT_FLOAT_EQ(curve->Evaluate(1.0f), 0.0f);
    // The finalizers as the collector's thread runs them: the records are freed (leak checking
    // would see them otherwise) and the fields cleared.
    Managed::ClassOf<OrvexEngine::AnimationCurve>()->m_Finalizer(curve);
    Managed::ClassOf<OrvexEngine::Gradient>()->m_Finalizer(gradient);
    EXPECT_EQ(curve->m_Ptr, nullptr);
    EXPECT_EQ(gradient->m_Ptr, nullptr);

    // The failing cleanup is put in only after both real records have been freed. Done earlier, it
    // would have replaced the call that frees them.
    m_StandIns.Put("OrvexEngine.AnimationCurve::Cleanup()", &RaisingCleanup);
    m_StandIns.Put("OrvexEngine.Gradient::Cleanup()", &RaisingCleanup);
    for (Managed::ClassRecord* klass : {Managed::ClassOf<OrvexEngine::AnimationCurve>(), Managed::ClassOf<OrvexEngine::Gradient>()})
    {
        SCOPED_TRACE(klass->m_Name);
        g_WrapperSeen.Clear();
        // The object is made without its constructor, so it owns no native record that the failing
        // cleanup could leave behind.
        Managed::ObjectHeader* object = Managed::ObjectNew(klass);
        // The finalizer must run Cleanup once and let its exception reach the caller. Swallowing
        // it would leave the raised flag false.
        const Raised raised = CatchRaise([&] { klass->m_Finalizer(object); });
        EXPECT_EQ(g_WrapperSeen.calls, std::vector<std::string>{"Cleanup"});
        EXPECT_TRUE(raised.raised);
        EXPECT_EQ(raised.message, "cleanup failed");
    }
}

// A script's keys with NaN times (an order in which a sort by plain "less" leaves the array): the
// keys come out by time with the NaN ones last, every key kept.
TEST_F(AnimationAudioWrappersTest, CurveKeysWithNaNTimesSortInsideTheArrayWithNaNLast)
{
    RegisterAnimationInternalCalls();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // There are 22 times, four of them NaN, and 13 and 16 appear twice. Every comparison with NaN
    // is false, so a plain "less" gives no consistent order here, and the duplicates check that
    // equal times are not merged.
    const std::vector<float> times = {24, nan, 13, 41, 32, nan, 16, 13, nan, 21,  16,
                                      93, 4,   76, 52, 54, 96,  3,  73, 66,  nan, 25};
    auto* keys = static_cast<Managed::Array<OrvexEngine::Keyframe>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Keyframe>(), int32_t(times.size())));
    for (size_t i = 0; i < times.size(); ++i)
        (*keys)[int32_t(i)] = OrvexEngine::Keyframe{times[i], float(i), 0.0f, 0.0f};
    OrvexEngine::AnimationCurve* curve = OrvexEngine::AnimationCurve::New(keys);
    ASSERT_NE(curve->m_Ptr, nullptr);
    const auto& sorted = static_cast<::AnimationCurve*>(curve->m_Ptr)->GetKeys();
    ASSERT_EQ(sorted.size(), times.size());
    std::vector<float> numbers;
    std::vector<float> values;
    size_t nans = 0;
    for (const ::Keyframe& key : sorted)
    {
        values.push_back(key.value);
        if (std::isnan(key.time))
            ++nans;
        else
        {
            // Once a NaN has been seen, no number may follow. The count of NaN keys serves as the
            // marker for that.
            EXPECT_EQ(nans, 0u) << "a NaN key before a number";
            numbers.push_back(key.time);
        }
    }
    EXPECT_EQ(nans, 4u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // Sorted, the values must be 0 to 21. A lost key or one written twice would break the match
    // between value and index.
    std::sort(values.begin(), values.end());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], float(i)) << "every key once";
    // Run by hand to free the native record, because the test does not wait for a collection.
    Managed::ClassOf<OrvexEngine::AnimationCurve>()->m_Finalizer(curve);
}

TEST_F(AnimationAudioWrappersTest, ConfigurationSubscribersRunEarliestFirstAndAnExceptionStopsTheRest)
{
    std::vector<std::string> heard;
    ConfigurationListener::s_Heard = &heard;
    Managed::ClassRecord* klass = Managed::ClassOf<ConfigurationListener>();
    // Finds the registered method by name and wraps it in a handler. The target is null because
    // the methods are static. An unknown name gives nullptr, and the cast there keeps both return
    // types of the lambda the same.
    auto handler = [&](const char* name) {
        for (Managed::MethodRecord* m : klass->m_Methods)
            if (std::strcmp(m->m_Name, name) == 0)
                return OrvexEngine::AudioConfigurationChangeHandler::New(nullptr, m);
        return static_cast<OrvexEngine::AudioConfigurationChangeHandler*>(nullptr);
    };
    // The subscribers are held statically, so the checks below are valid only if no earlier test
    // left one behind.
    ASSERT_EQ(OrvexEngine::AudioSettings::GetSubscribers(), nullptr);
    OrvexEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true); // nobody listens: nothing happens

    OrvexEngine::AudioConfigurationChangeHandler* first = handler("First");
    OrvexEngine::AudioConfigurationChangeHandler* second = handler("Second");
    OrvexEngine::AudioConfigurationChangeHandler* throwing = handler("Throwing");
    OrvexEngine::AudioSettings::add_OnAudioConfigurationChanged(first);
    OrvexEngine::AudioSettings::add_OnAudioConfigurationChanged(second);
    // The same handler is added twice on purpose. It must then be called twice, since adding does
    // not drop duplicates.
    OrvexEngine::AudioSettings::add_OnAudioConfigurationChanged(second);
    OrvexEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:changed", "second", "second"}));
    heard.clear();
    // Removing takes away one of the two entries, so the next notice still reaches "second" once.
    OrvexEngine::AudioSettings::remove_OnAudioConfigurationChanged(second);
    OrvexEngine::AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    OrvexEngine::AudioSettings::remove_OnAudioConfigurationChanged(first);
    OrvexEngine::AudioSettings::remove_OnAudioConfigurationChanged(second);
    // The failing subscriber is added before the other one. Order decides the outcome, since an
    // exception can only stop those that come later.
    OrvexEngine::AudioSettings::add_OnAudioConfigurationChanged(throwing);
    OrvexEngine::AudioSettings::add_OnAudioConfigurationChanged(second);
    heard.clear();
    const Raised raised = CatchRaise([] { OrvexEngine::AudioSettings::InvokeOnAudioConfigurationChanged(false); });
    EXPECT_EQ(raised.message, "subscriber failed");
    // The exception reaches the caller of the notice, and "second" is not called.
    EXPECT_EQ(heard, std::vector<std::string>{"throwing"});
    // Both must be removed before the test ends. The list is static, and a later notice would
    // write through s_Heard into a local that no longer exists.
    OrvexEngine::AudioSettings::remove_OnAudioConfigurationChanged(second);
    OrvexEngine::AudioSettings::remove_OnAudioConfigurationChanged(throwing);
    EXPECT_EQ(OrvexEngine::AudioSettings::GetSubscribers(), nullptr);
}

TEST_F(AnimationAudioWrappersTest, ClipCallbacksAndCameraDevicesAnswerFromTheirFields)
{
    auto* clip = Make<OrvexEngine::AudioClip>();
    clip->InvokePCMReaderCallback_Internal(nullptr); // no callbacks: nothing to call
    clip->InvokePCMSetPositionCallback_Internal(5);

    // Facing front is the lowest bit of the flags: 3 and 1 have it, 2 and 0 do not. The value 2
    // shows that another bit alone is not enough.
    const std::pair<int32_t, bool> flags[] = {{3, true}, {2, false}, {1, true}, {0, false}};
    for (const auto& [value, front] : flags)
    {
        OrvexEngine::WebCamDevice device{Managed::StringNew("Back Camera"), value};
        EXPECT_EQ(device.get_isFrontFacing(), front) << value;
        EXPECT_EQ(Managed::StringToUTF8(device.get_name()), "Back Camera");
    }
}

// The table of this family's natives: every slot the wrappers use resolves by its full text to a
// registered native with the slot's own C++ type.
TEST(AnimationAudioInternalCallTable, EverySlotOfTheseFamiliesResolves)
{
    EnsureBridgeEngineClasses();
    RegisterScriptApiClasses();
    RegisterAnimationInternalCalls();
    RegisterAnimatorInternalCalls();
    RegisterAudioInternalCalls();
    RegisterGradientInternalCalls();
    const char* const kFamilies[] = {"OrvexEngine.Animator::",   "OrvexEngine.Animation::",
                                     "OrvexEngine.AnimationState::", "OrvexEngine.AnimationClip::",
                                     "OrvexEngine.AnimationCurve::", "OrvexEngine.Gradient::",
                                     "OrvexEngine.AudioSource::", "OrvexEngine.AudioClip::",
                                     "OrvexEngine.AudioListener::"};
    int checked = 0;
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
    {
        bool ours = false;
        // The prefixes end in "::", so "OrvexEngine.Animation::" does not also take in the slots
        // of AnimationState or AnimationClip.
        for (const char* family : kFamilies)
            ours = ours || std::strncmp(slot->GetText(), family, std::strlen(family)) == 0;
        if (!ours)
            continue;
        // Resolving raises when no native fits. The exception is caught for each slot, so one run
        // reports every slot that fails and not just the first.
        const Raised raised = CatchRaise([slot] { slot->GetFunction(); });
        EXPECT_FALSE(raised.raised) << slot->GetText() << ": " << raised.message;
        ++checked;
    }
    // 13 of the Animator, 10 of Animation, 2 of its states, 1 of clips, 3 of curves, 2 of the
    // gradient, 14 of sources, 1 of clips' length, 1 of the listener.
    EXPECT_EQ(checked, 13 + 10 + 2 + 1 + 3 + 2 + 14 + 1 + 1);
}
} // namespace
