/*
 * Keeps a tree of groups in step with the DSP graph that carries their sound: a child's m_Head
 * feeds its parent's m_Unit, so moving a group changes both the tree and the graph. Units put in
 * by addDSP become the new m_Head, while m_Unit stays the point where children connect. Which
 * channels belong to a group is not stored here but found by scanning the system's channel pool.
 * The tree and the settings are guarded by the system's lock, which is recursive so that release
 * can call addGroup while holding it.
 */
#include "Platform/AudioKit/ChannelGroup.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Internal/KitCall.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
using Lock = std::lock_guard<std::recursive_mutex>;

// Walks up from the given group, starting with the group itself, so a group counts as above
// itself. Null gives false.
bool ChannelGroup::IsAbove(const ChannelGroup* group) const
{
    for (const ChannelGroup* at = group; at != nullptr; at = at->m_Parent)
        if (at == this)
            return true;
    return false;
}

RESULT ChannelGroup::release()
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("ChannelGroup::release", "%s", m_Name);
    if (m_IsMaster)
        return RESULT_INVALID_PARAMETER;
    ChannelGroup* master = m_System->m_Master;
    // A copy is needed because addGroup erases the child from this group's m_Children, which would
    // invalidate the loop's iterators.
    const Internal::KitVector<ChannelGroup*> children = m_Children;
    for (ChannelGroup* child : children)
        master->addGroup(child);
    // Comes last, when the children already hang under the master and no longer refer to this
    // group.
    m_System->FreeGroup(this);
    return RESULT_OK;
}

RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("ChannelGroup::addGroup", "%s %s", m_Name, group != nullptr ? group->m_Name : "");
    // The IsAbove test keeps the tree free of cycles: it refuses this group itself and its
    // ancestors. The master has to stay the root, so it is refused as a child.
    if (group == nullptr || group->m_System != m_System || group->m_IsMaster || group->IsAbove(this))
        return RESULT_INVALID_PARAMETER;
    // Adding a child again changes nothing, so m_Children holds no duplicates and the units are
    // not connected twice.
    if (group->m_Parent == this)
        return RESULT_OK;
    if (ChannelGroup* parent = group->m_Parent)
    {
        group->m_Head->disconnectFrom(parent->m_Unit);
        parent->m_Children.erase(std::remove(parent->m_Children.begin(), parent->m_Children.end(), group),
                                 parent->m_Children.end());
    }
    group->m_Parent = nullptr;
    const RESULT result = m_Unit->Connect(group->m_Head, nullptr);
    if (result != RESULT_OK)
        return result;
    group->m_Parent = this;
    m_Children.push_back(group);
    return RESULT_OK;
}

// Puts the unit at the output end of the group. If parent unit P pulls head H at mix 0.5,
// afterwards P pulls the new unit at 0.5 and the new unit pulls H.
RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("ChannelGroup::addDSP", "%s %.32s", m_Name, dsp != nullptr ? dsp->m_Description.name : "");
    // The two Pulls tests refuse a unit already linked with the head in either direction, as
    // connecting it could close a loop in the graph.
    if (dsp == nullptr || dsp->m_System != m_System || dsp->m_Group != nullptr || dsp == m_System->m_Root ||
        m_Head->Pulls(dsp) || dsp->Pulls(m_Head))
        return RESULT_INVALID_PARAMETER;
    // The new unit takes the head's place towards every unit that pulled the head.
    struct Link
    {
        DSP* unit;
        float mix;
    };
    // The links are noted before DisconnectAll takes them away, together with their mix levels,
    // which a new connection would not carry over.
    Internal::KitVector<Link> outputs;
    for (DSPConnection* out : m_Head->m_Outputs)
        outputs.push_back(Link{out->m_Output, out->m_Mix});
    DSP* head = m_Head;
    head->DisconnectAll(false, true);
    const RESULT result = dsp->Connect(head, connection);
    for (const Link& output : outputs)
    {
        DSPConnection* moved = nullptr;
        // If the new unit could not be connected, the old head gets its former outputs back and
        // the group goes on sounding as before.
        if (output.unit->Connect(result == RESULT_OK ? dsp : head, &moved) == RESULT_OK)
            moved->m_Mix = output.mix;
    }
    if (result == RESULT_OK)
        m_Head = dsp;
    return result;
}

// The answer goes stale once addDSP succeeds, since the added unit is then the head.
RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("ChannelGroup::getDSPHead");
    *dsp = m_Head;
    return RESULT_OK;
}

RESULT ChannelGroup::setVolume(float volume)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("ChannelGroup::setVolume", "%s %g", m_Name, double(volume));
    // Rejects only NaN and infinities; a negative volume is accepted here, unlike in
    // setAudibilityVolume and setPitch.
    if (!std::isfinite(volume))
        return RESULT_INVALID_PARAMETER;
    m_Volume = volume;
    return RESULT_OK;
}

RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *volume = m_Volume;
    return RESULT_OK;
}

RESULT ChannelGroup::setMute(bool mute)
{
    Lock lock(m_System->m_Lock);
    m_Mute = mute;
    return RESULT_OK;
}

RESULT ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *mute = m_Mute;
    return RESULT_OK;
}

RESULT ChannelGroup::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return RESULT_INVALID_PARAMETER;
    // A longer name is cut to fit: "music" with length 4 gives "mus". Since strncpy writes no
    // terminator when it cuts, the next line sets one.
    std::strncpy(name, m_Name, size_t(length) - 1);
    name[length - 1] = '\0';
    return RESULT_OK;
}

RESULT ChannelGroup::getNumGroups(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *count = int(m_Children.size());
    return RESULT_OK;
}

// Indexes direct children in the order they were added; when one moves to another group, those
// after it shift down by one.
RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    if (group == nullptr)
        return RESULT_INVALID_PARAMETER;
    *group = nullptr;
    Lock lock(m_System->m_Lock);
    if (index < 0 || size_t(index) >= m_Children.size())
        return RESULT_INVALID_PARAMETER;
    *group = m_Children[size_t(index)];
    return RESULT_OK;
}

RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *group = m_Parent;
    return RESULT_OK;
}

RESULT ChannelGroup::setUserData(void* data)
{
    Lock lock(m_System->m_Lock);
    m_UserData = data;
    return RESULT_OK;
}

RESULT ChannelGroup::getUserData(void** data)
{
    if (data == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *data = m_UserData;
    return RESULT_OK;
}

RESULT ChannelGroup::getSystemObject(System** system)
{
    if (system == nullptr)
        return RESULT_INVALID_PARAMETER;
    *system = m_System;
    return RESULT_OK;
}

// Multiplies the factors from this group up to the root, so 0.5 inside a parent at 0.5 gives 0.25.
// It takes no lock itself, and addGroup changes the parent links it follows, so the caller should
// hold the system's lock.
float ChannelGroup::Audibility() const
{
    float audibility = 1.0f;
    for (const ChannelGroup* at = this; at != nullptr; at = at->m_Parent)
        audibility *= at->m_Audibility;
    return audibility;
}

// Works like Audibility, with the same need for the lock: pitch 2 under a parent at 0.5 gives 1.
float ChannelGroup::Pitch() const
{
    float pitch = 1.0f;
    for (const ChannelGroup* at = this; at != nullptr; at = at->m_Parent)
        pitch *= at->m_Pitch;
    return pitch;
}

RESULT ChannelGroup::setAudibilityVolume(float volume)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("ChannelGroup::setAudibilityVolume", "%s %g", m_Name, double(volume));
    if (!std::isfinite(volume) || volume < 0.0f)
        return RESULT_INVALID_PARAMETER;
    m_Audibility = volume;
    return RESULT_OK;
}

RESULT ChannelGroup::setPitch(float pitch)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("ChannelGroup::setPitch", "%s %g", m_Name, double(pitch));
    if (!std::isfinite(pitch) || pitch < 0.0f)
        return RESULT_INVALID_PARAMETER;
    m_Pitch = pitch;
    return RESULT_OK;
}

// Gives the group's own factor, without those of its parents that Pitch multiplies in.
RESULT ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *pitch = m_Pitch;
    return RESULT_OK;
}

// Counts channels directly in this group, not those of its child groups. A played-out channel
// still has m_Playing set until the next update, so m_Ended is tested as well.
RESULT ChannelGroup::getNumChannels(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    int found = 0;
    for (const Channel* channel : m_System->m_ChannelPool)
        if (channel->m_Playing && !channel->m_Ended && channel->m_Group == this)
            ++found;
    *count = found;
    return RESULT_OK;
}

RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr)
        return RESULT_INVALID_PARAMETER;
    *channel = nullptr;
    Lock lock(m_System->m_Lock);
    int at = 0;
    // The short-circuit advances the counter only for channels that pass the other tests, the same
    // ones getNumChannels counts. With members in pool slots 3 and 7, index 1 gives slot 7. A
    // negative or too large index matches nothing and ends in the error below.
    for (Channel* candidate : m_System->m_ChannelPool)
        if (candidate->m_Playing && !candidate->m_Ended && candidate->m_Group == this && at++ == index)
        {
            *channel = candidate;
            return RESULT_OK;
        }
    return RESULT_INVALID_PARAMETER;
}
} // namespace FMOD
