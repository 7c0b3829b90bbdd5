#pragma once
// A channel group: a mix unit fed by its channels and child groups, in the order they were added,
// scaled by the group's volume (silent while muted). DSPs added to it follow that unit, the last
// added at the output end (the group's DSP head), which is what its parent pulls.

#include "Platform/AudioKit/AudioKitTypes.h"
#include "Platform/AudioKit/Internal/KitMemory.h"

namespace FMOD
{
class ChannelGroup
{
public:
    // Made and freed by the kit only (System_Create, the system's create calls, release).
    ChannelGroup() = default;
    ~ChannelGroup() = default;
    ChannelGroup(const ChannelGroup&) = delete;
    ChannelGroup& operator=(const ChannelGroup&) = delete;

    // Frees the group; its child groups move to the master group. The master answers 37.
    RESULT release();
    // Makes group a child of this one, leaving its former parent.
    RESULT addGroup(ChannelGroup* group);
    RESULT addDSP(DSP* dsp, DSPConnection** connection);
    RESULT getDSPHead(DSP** dsp);
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume);
    RESULT setMute(bool mute);
    RESULT getMute(bool* mute);
    RESULT getName(char* name, int length);
    RESULT getNumGroups(int* count);
    RESULT getGroup(int index, ChannelGroup** group);
    RESULT getParentGroup(ChannelGroup** group);
    RESULT setUserData(void* data);
    RESULT getUserData(void** data);
    RESULT getSystemObject(System** system);
    // How audible the group's channels are when the kit ranks them for virtual voices; it does
    // not change their level.
    RESULT setAudibilityVolume(float volume);
    // Scales the playback rate of the group's channels (and of those of its child groups).
    RESULT setPitch(float pitch);
    RESULT getPitch(float* pitch);
    // The channels playing directly into this group, in channel order.
    RESULT getNumChannels(int* count);
    RESULT getChannel(int index, Channel** channel);

    // The gain the group's mix unit applies.
    float Gain() const { return m_Mute ? 0.0f : m_Volume; }
    // The products of the audibility and pitch of this group and every group above it.
    float Audibility() const;
    float Pitch() const;

private:
    friend class System;
    friend class DSP;
    bool IsAbove(const ChannelGroup* group) const;

    System* m_System = nullptr;
    char m_Name[64] = {};
    DSP* m_Unit = nullptr;
    DSP* m_Head = nullptr;
    ChannelGroup* m_Parent = nullptr;
    Internal::KitVector<ChannelGroup*> m_Children;
    float m_Volume = 1.0f;
    float m_Audibility = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Mute = false;
    bool m_IsMaster = false;
    void* m_UserData = nullptr;
};
} // namespace FMOD
