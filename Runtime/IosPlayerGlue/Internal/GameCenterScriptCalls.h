#pragma once
// The Game Center bridge's default way into the scripts: GameCenterPlatform's static methods
// found by name in the script manager's common table, the records laid out as the scripting API
// declares them (strings and textures in pointer-sized slots, the rest 32-bit but the progress).
//
// Scripts run on the main thread only: a call made on another thread (a completion handler) keeps
// a copy of its records, images as pixels, in a guarded list that GameCenterProcessQueue replays on
// the main thread, in order, before it delivers the frame's queued completion.

#include "Runtime/IosPlayerGlue/GameCenterBridge.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct GcUserProfileDataRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

struct GcAchievementDescriptionDataRecord
{
    ScriptingStringPtr m_Identifier;
    ScriptingStringPtr m_Title;
    ScriptingObjectPtr m_Image;
    ScriptingStringPtr m_AchievedDescription;
    ScriptingStringPtr m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementDataRecord
{
    ScriptingStringPtr m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

struct GcScoreDataRecord
{
    ScriptingStringPtr m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    ScriptingStringPtr m_FormattedValue;
    ScriptingStringPtr m_PlayerID;
    int32_t m_Rank;
};

class ScriptGameCenterCalls final : public GameCenterScripts
{
public:
    void InvokeNoArg(const char* method) override;
    void InvokeInt(const char* method, int value) override;
    void InvokeProfile(const char* method, const GcUserProfile& profile, int index) override;
    void InvokeTexture(const char* method, ScriptingObjectPtr texture, int index) override;
    void InvokeDescription(const char* method, const GcAchievementDescription& description, int index) override;
    void InvokeAchievements(const char* method, const std::vector<GcAchievement>& achievements) override;
    void InvokeScores(const char* method, const std::vector<GcScore>& scores) override;
    void InvokeOwnerScores(ScriptingObjectPtr owner, const char* method, const std::vector<GcScore>& scores) override;
    void InvokeOwnerScore(ScriptingObjectPtr owner, const char* method, const GcScore& score) override;
    void InvokeOwnerUInt(ScriptingObjectPtr owner, const char* method, unsigned value) override;
    void InvokeOwnerString(ScriptingObjectPtr owner, const char* method, const std::string& text) override;
    // A new texture of the image's size, its pixels encoded as PNG and decoded into it; a null
    // image (or one without pixels) leaves the texture's contents unwritten. Null without a
    // texture class, and off the main thread (the held-back call makes it later).
    ScriptingObjectPtr MakeTexture(const GameKit::Image* image) override;
    void InvokeImage(const char* method, const GameKit::Image* image, int index) override;
    bool HasDeferred() const override;
    void ReplayDeferred() override;
    // Forgets what is held back (tests, a bridge reset).
    void DropDeferred();

private:
    struct Deferred
    {
        std::function<void()> call;
        std::vector<ScriptingGCHandle> holds; // the objects the call names, kept alive until it ran
    };
    // True (and the call kept) off the main thread.
    bool Defer(std::function<void()> call, std::initializer_list<ScriptingObjectPtr> objects);

    mutable std::mutex m_Mutex;
    std::vector<Deferred> m_Deferred;
};
