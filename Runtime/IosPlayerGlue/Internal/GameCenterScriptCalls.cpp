/*
 * Calls the Game Center script methods by name, building the script strings, records and arrays
 * they take. The Invoke methods may be entered on any thread: off the main thread Defer stores a
 * closure with copies of the arguments, and ReplayDeferred runs it later. On the main thread the
 * method is looked up on the platform class or on an owner object's class, the arguments are added
 * in parameter order, and InvokeIfMatching makes the call if the signature fits. The list of
 * deferred calls is the state shared between threads, and m_Mutex guards it.
 */
#include "Runtime/IosPlayerGlue/Internal/GameCenterScriptCalls.h"

#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Platform/GameKit/GameKit.h"

#include <cstring>
#include <optional>

namespace
{
// Null while there is no script manager, so callers test the result before they read a class from
// it.
const CommonScriptingClasses* Classes()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Without the manager or the platform class the caller gets a default-built invocation and passes
// it on to InvokeIfMatching like any other.
ScriptingInvocation Find(const char* method)
{
    const CommonScriptingClasses* classes = Classes();
    if (classes == nullptr || classes->gameCenterPlatform == nullptr)
        return ScriptingInvocation();
    return ScriptingInvocation::FromClassAndName(classes->gameCenterPlatform, method);
}

// A method the scripts do not have, or with other parameters, is skipped quietly: the bridge's
// answers are notifications, nothing waits on them natively.
void InvokeIfMatching(ScriptingInvocation& invocation)
{
    if (invocation.m_Method != nullptr && invocation.CheckArguments())
        invocation.InvokeSimple();
}

ScriptingStringPtr Str(const std::string& text)
{
    return ScriptingStringFromStdString(text);
}

// A null result tells the caller to give up the whole call; it happens when the scripts have no
// class for the elements.
template <typename Record>
ScriptingArrayPtr NewRecordArray(ScriptingClassPtr elementClass, size_t count)
{
    if (elementClass == nullptr)
        return nullptr;
    return ScriptingArrayNew(elementClass, static_cast<int>(count));
}

// Searches the class of the owner itself, and m_Object makes the result a call on that instance
// instead of a static one.
ScriptingInvocation FindOnOwner(ScriptingObjectPtr owner, const char* method)
{
    if (owner == nullptr)
        return ScriptingInvocation();
    ScriptingInvocation invocation = ScriptingInvocation::FromClassAndName(ScriptingObjectGetClass(owner), method);
    invocation.m_Object = owner;
    return invocation;
}

GcScoreDataRecord ToScriptRecord(const GcScore& s)
{
    // The initializer follows the declaration order of GcScoreDataRecord; moving a field there
    // without moving it here would fill the wrong slots.
    return GcScoreDataRecord{Str(s.category), s.valueLow, s.valueHigh, s.date, Str(s.formattedValue), Str(s.playerID),
                             s.rank};
}

template <typename Record>
void SetRecord(ScriptingArrayPtr array, int index, const Record& record)
{
    // The record is copied byte for byte, so its layout has to equal the script struct's. Its size
    // is also the element stride: with 8-byte pointers a GcScoreDataRecord takes 48 bytes with
    // padding, so index 2 starts 96 bytes in.
    std::memcpy(ScriptingArrayElementAddress(array, index, sizeof(Record)), &record, sizeof(Record));
}
} // namespace

// False means the caller is on the main thread and must do the work itself; true means a copy is
// stored and the caller must return at once. The closures keep the method name as a pointer, so
// the name has to outlive the replay, as a string literal does.
bool ScriptGameCenterCalls::Defer(std::function<void()> call, std::initializer_list<ScriptingObjectPtr> objects)
{
    if (CurrentThreadIsMainThread())
        return false;
    Deferred deferred;
    deferred.call = std::move(call);
    // The closure keeps bare object pointers in native memory, where the collector does not look
    // for them. A handle for each one keeps the object alive until the replay.
    for (ScriptingObjectPtr object : objects)
        if (object != nullptr)
            deferred.holds.push_back(ScriptingGCHandleNew(object));
    // The entry is built completely before the lock is taken, so the mutex covers just the push.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Deferred.push_back(std::move(deferred));
    return true;
}

bool ScriptGameCenterCalls::HasDeferred() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !m_Deferred.empty();
}

void ScriptGameCenterCalls::ReplayDeferred()
{
    // The list is taken out under the lock and run without it. A replayed call can then reach
    // HasDeferred, and other threads can defer, without blocking on the mutex; what they add waits
    // for the next replay.
    std::vector<Deferred> calls;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        calls.swap(m_Deferred);
    }
    for (Deferred& deferred : calls)
    {
        // This has to be the main thread: elsewhere each call would find itself off it again and
        // go back into the list. The handles are freed after the call, since it still uses the
        // objects.
        deferred.call();
        for (ScriptingGCHandle hold : deferred.holds)
            ScriptingGCHandleFree(hold);
    }
}

void ScriptGameCenterCalls::DropDeferred()
{
    std::vector<Deferred> calls;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        calls.swap(m_Deferred);
    }
    // The calls never run, but their handles must still be freed, or the objects would stay alive
    // for good.
    for (Deferred& deferred : calls)
        for (ScriptingGCHandle hold : deferred.holds)
            ScriptingGCHandleFree(hold);
}

void ScriptGameCenterCalls::InvokeNoArg(const char* method)
{
    // The closure calls this same method again. On the main thread Defer then answers false and
    // the call goes on below; the other methods work the same way.
    if (Defer([this, method] { InvokeNoArg(method); }, {}))
        return;
    ScriptingInvocation invocation = Find(method);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeInt(const char* method, int value)
{
    if (Defer([this, method, value] { InvokeInt(method, value); }, {}))
        return;
    ScriptingInvocation invocation = Find(method);
    invocation.m_Arguments.AddInt(value);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeProfile(const char* method, const GcUserProfile& profile, int index)
{
    // The profile is captured by value with its strings, and its image is held by a handle.
    if (Defer([this, method, profile, index] { InvokeProfile(method, profile, index); }, {profile.image}))
        return;
    ScriptingObjectPtr image = profile.image;
    // The placeholder is made here, after the Defer check, because MakeTexture gives null off the
    // main thread.
    if (image == nullptr && profile.blankImage)
        image = MakeTexture(nullptr);
    // The script record has 32-bit integers where the bridge has bools, so the flag is written as
    // 1 or 0.
    GcUserProfileDataRecord record{Str(profile.userName), Str(profile.userID), profile.isFriend ? 1 : 0, image};
    ScriptingInvocation invocation = Find(method);
    invocation.m_Arguments.AddStruct(&record);
    invocation.m_Arguments.AddInt(index);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeTexture(const char* method, ScriptingObjectPtr texture, int index)
{
    if (Defer([this, method, texture, index] { InvokeTexture(method, texture, index); }, {texture}))
        return;
    ScriptingInvocation invocation = Find(method);
    invocation.m_Arguments.AddObject(texture);
    invocation.m_Arguments.AddInt(index);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeImage(const char* method, const GameKit::Image* image, int index)
{
    // The pixels are copied because the caller's image need not live until a replay. An empty
    // optional stands for a null image and leads to the blank texture.
    std::optional<GameKit::Image> copy;
    if (image != nullptr)
        copy = *image;
    // Making the texture is part of the closure, so it happens on the main thread in both cases.
    auto call = [this, method, copy = std::move(copy), index]
    { InvokeTexture(method, MakeTexture(copy.has_value() ? &*copy : nullptr), index); };
    // Defer receives its own copy of the closure, so the local one is still whole when the answer
    // is false.
    if (!Defer(call, {}))
        call();
}

void ScriptGameCenterCalls::InvokeDescription(const char* method, const GcAchievementDescription& d, int index)
{
    if (Defer([this, method, d, index] { InvokeDescription(method, d, index); }, {}))
        return;
    // The image slot stays null here; just the texts, the flag and the points travel in this
    // record.
    GcAchievementDescriptionDataRecord record{Str(d.identifier),
                                              Str(d.title),
                                              nullptr,
                                              Str(d.achievedDescription),
                                              Str(d.unachievedDescription),
                                              d.hidden ? 1 : 0,
                                              d.points};
    ScriptingInvocation invocation = Find(method);
    invocation.m_Arguments.AddStruct(&record);
    invocation.m_Arguments.AddInt(index);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeAchievements(const char* method, const std::vector<GcAchievement>& achievements)
{
    if (Defer([this, method, achievements] { InvokeAchievements(method, achievements); }, {}))
        return;
    const CommonScriptingClasses* classes = Classes();
    ScriptingArrayPtr array = NewRecordArray<GcAchievementDataRecord>(
        classes != nullptr ? classes->gcAchievementData : nullptr, achievements.size());
    // Without the element class the call is dropped. An empty list is different: it still reaches
    // the scripts as an array of length zero.
    if (array == nullptr)
        return;
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        const GcAchievement& a = achievements[i];
        SetRecord(array, static_cast<int>(i),
                  GcAchievementDataRecord{Str(a.identifier), a.percentCompleted, a.completed ? 1 : 0, a.hidden ? 1 : 0,
                                          a.lastReportedDate});
    }
    ScriptingInvocation invocation = Find(method);
    invocation.m_Arguments.AddArray(array);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeScores(const char* method, const std::vector<GcScore>& scores)
{
    if (Defer([this, method, scores] { InvokeScores(method, scores); }, {}))
        return;
    const CommonScriptingClasses* classes = Classes();
    // The same rule as for achievements: no class, no call.
    ScriptingArrayPtr array =
        NewRecordArray<GcScoreDataRecord>(classes != nullptr ? classes->gcScoreData : nullptr, scores.size());
    if (array == nullptr)
        return;
    for (size_t i = 0; i < scores.size(); ++i)
        SetRecord(array, static_cast<int>(i), ToScriptRecord(scores[i]));
    ScriptingInvocation invocation = Find(method);
    invocation.m_Arguments.AddArray(array);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeOwnerScores(ScriptingObjectPtr owner, const char* method,
                                              const std::vector<GcScore>& scores)
{
    // The owner is both captured and held, so it cannot be collected between the deferral and the
    // replay.
    if (Defer([this, owner, method, scores] { InvokeOwnerScores(owner, method, scores); }, {owner}))
        return;
    const CommonScriptingClasses* classes = Classes();
    ScriptingArrayPtr array =
        NewRecordArray<GcScoreDataRecord>(classes != nullptr ? classes->gcScoreData : nullptr, scores.size());
    if (array == nullptr)
        return;
    for (size_t i = 0; i < scores.size(); ++i)
        SetRecord(array, static_cast<int>(i), ToScriptRecord(scores[i]));
    // A null owner gets this far, but FindOnOwner then returns an invocation without a target.
    ScriptingInvocation invocation = FindOnOwner(owner, method);
    invocation.m_Arguments.AddArray(array);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeOwnerScore(ScriptingObjectPtr owner, const char* method, const GcScore& score)
{
    if (Defer([this, owner, method, score] { InvokeOwnerScore(owner, method, score); }, {owner}))
        return;
    GcScoreDataRecord record = ToScriptRecord(score);
    ScriptingInvocation invocation = FindOnOwner(owner, method);
    invocation.m_Arguments.AddStruct(&record);
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeOwnerUInt(ScriptingObjectPtr owner, const char* method, unsigned value)
{
    if (Defer([this, owner, method, value] { InvokeOwnerUInt(owner, method, value); }, {owner}))
        return;
    ScriptingInvocation invocation = FindOnOwner(owner, method);
    // The bits are passed on unchanged: a value above 2147483647 arrives negative, 4294967295 as
    // -1.
    invocation.m_Arguments.AddInt(static_cast<int>(value));
    InvokeIfMatching(invocation);
}

void ScriptGameCenterCalls::InvokeOwnerString(ScriptingObjectPtr owner, const char* method, const std::string& text)
{
    if (Defer([this, owner, method, text] { InvokeOwnerString(owner, method, text); }, {owner}))
        return;
    ScriptingInvocation invocation = FindOnOwner(owner, method);
    invocation.m_Arguments.AddObject(ScriptingObjectPtr(Str(text)));
    InvokeIfMatching(invocation);
}

ScriptingObjectPtr ScriptGameCenterCalls::MakeTexture(const GameKit::Image* image)
{
    constexpr int kBlankImageEdge = 76;
    if (!CurrentThreadIsMainThread())
        return nullptr;
    Texture2D* texture = CreateTexture2DObject(4, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    const int width = image != nullptr ? image->width : kBlankImageEdge;
    const int height = image != nullptr ? image->height : kBlankImageEdge;
    // InitTexture comes first, so a blank texture gets its size too. Pixels are taken only when
    // the buffer holds exactly four bytes per pixel, 23104 for 76 x 76, which keeps the row copies
    // in range; widening before multiplying keeps the product from overflowing an int.
    if (texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, 0) && image != nullptr &&
        image->rgba.size() == size_t(width) * size_t(height) * 4)
    {
        // The photo reaches the texture as the platform hands images over: encoded as PNG, then
        // decoded. Our rows run bottom to top, the platform's top to bottom.
        Image upright(width, height, kTexFormatRGBA32);
        // In a 76-row image source row 0 lands in row 75 and row 75 in row 0. An invalid target
        // ends the loop before its first copy.
        for (int y = 0; upright.IsValid() && y < height; ++y)
            std::memcpy(upright.GetRowPtr(height - 1 - y), image->rgba.data() + size_t(y) * size_t(width) * 4,
                        size_t(width) * 4);
        dynamic_array<uint8_t> png(kMemTempAlloc);
        // If encoding fails, the sized texture is still returned, with its contents unwritten.
        if (EncodeImageToPNG(upright, png))
            texture->LoadImage(png.data(), png.size(), false, false);
    }
    return ScriptingWrapperFor(texture);
}
