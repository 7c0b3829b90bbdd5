/*
 * Loads, saves and queries an animation clip: its curve lists, events, binding table and the
 * muscle clip blob. Data enters through Transfer, which one template runs for reading, writing,
 * layout description and reference visits. Flags read early in it decide how the later rotation
 * curves are handled, so the order of its calls matters. Stream reads can also take arrays from a
 * resource image, which the helpers at the top handle. The blob lives in the clip's own allocator,
 * and its pointer is valid only until that allocator is released. AfterLoad then resets the cached
 * range and tells users and the registered callback.
 */
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Internal/StoredBlob.h"

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <memory>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(AnimationClip)

namespace
{
// The bool exists only for its initializer, which registers both classes during static
// initialization, before main code can ask for them.
const bool s_AnimationClipProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{AnimationClip::kClassID, &AnimationClip::RegisterClassWithRenames, nullptr, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

AnimationClip::ClipChangedCallback s_ClipChangedCallback = nullptr;

// Passed with every plain transfer of a curve or event list, in both the reading and the writing
// branches, so the two sides describe the field alike.
constexpr TransferMetaFlags kClipListFlags = TransferMetaFlags(1);
constexpr TransferMetaFlags kClipSettingFlags = TransferMetaFlags(0x10);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Covers both byte orders. The converting reader is kept apart because it looks fields up and can
// miss one, which FieldWasRead reports.
template <class TransferFunction> constexpr bool IsStreamReader()
{
    return std::is_same_v<TransferFunction, StreamReadTransfer> ||
           std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
}
template <class TransferFunction> constexpr bool IsSafeReader()
{
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    return std::is_same_v<TransferFunction, SafeReadTransfer>;
#else
    return false;
#endif
}
template <class TransferFunction> constexpr bool IsReader()
{
    return IsStreamReader<TransferFunction>() || IsSafeReader<TransferFunction>();
}
template <class TransferFunction> constexpr bool IsWriter()
{
    return std::is_same_v<TransferFunction, StreamWriteTransfer> ||
           std::is_same_v<TransferFunction, StreamWriteSwappedTransfer>;
}

// Whether the field just transferred was in the stored data (always, outside the converting read).
template <class TransferFunction> bool FieldWasRead(TransferFunction& transfer)
{
    if constexpr (IsSafeReader<TransferFunction>())
        return transfer.DidReadLastField();
    else
    {
        (void)transfer;
        return true;
    }
}

// Callers begin with start at +infinity and stop at -infinity, so the first key sets both ends and
// a range that was never extended stays recognisable.
void ExtendRange(float first, float last, float& start, float& stop)
{
    start = std::min(start, first);
    stop = std::max(stop, last);
}

// The external-resource form of a stream read: while a resource image is active, an array is
// stored as its count and a byte offset into the image, and its elements lie there as in memory.
// One array is read so; then the image is no longer active.
template <class TransferFunction> bool ReadsFromResourceImage(TransferFunction& transfer)
{
    if constexpr (IsStreamReader<TransferFunction>())
        return transfer.GetCachedReader().GetActiveResourceImage() != nullptr;
    else
    {
        (void)transfer;
        return false;
    }
}

// Reads count and offset, then copies the elements in one block. For example, a count of 3 for a
// 16-byte element asks the image for 48 bytes at the offset. A zero or negative count, or a source
// that comes back null, leaves the array empty.
template <class TransferFunction, class Array> void ReadArrayFromResourceImage(TransferFunction& transfer, Array& data)
{
    using Element = typename Array::value_type;
    // The elements arrive by memcpy with no constructor or per-field transfer, so a type that owns
    // memory must not get in here.
    static_assert(std::is_trivially_copyable_v<Element>);
    SInt32 count = 0;
    SInt32 offset = 0;
    transfer.TransferBasicData(count);
    transfer.TransferBasicData(offset);
    CachedReader& reader = transfer.GetCachedReader();
    data.clear();
    if (count > 0)
    {
        // Both in 64 bits: a stored count cannot wrap the range that is checked.
        const uint64_t bytes = uint64_t(uint32_t(count)) * sizeof(Element);
        // A negative offset becomes the largest size_t instead of being used as a position. The
        // byte count is compared with SIZE_MAX because size_t can be narrower than the 64-bit
        // product.
        const size_t at = offset < 0 ? ~size_t(0) : size_t(offset);
        const void* source = bytes <= SIZE_MAX ? reader.ResourceImageAt(at, size_t(bytes)) : nullptr;
        if (source != nullptr)
        {
            if (data.resize_uninitialized(size_t(count)))
                std::memcpy(static_cast<void*>(data.data()), source, size_t(bytes));
        }
    }
    // Done on every path, also for an empty array. With the image still active, the next array
    // would be read as a count and an offset instead of in the usual form.
    reader.SetActiveResourceImage(nullptr);
}

// An array of the clip's own records: from the image while one is active, else as usual.
template <class TransferFunction, class Array>
void TransferImageArray(TransferFunction& transfer, Array& data, const char* name)
{
    // The compile-time test keeps the stream-only calls out of the other backends, which need not
    // offer a cached reader.
    if constexpr (IsStreamReader<TransferFunction>())
    {
        if (ReadsFromResourceImage(transfer))
        {
            ReadArrayFromResourceImage(transfer, data);
            return;
        }
    }
    transfer.Transfer(data, name);
}

// The clip's lists of curves and events have no image form: in that mode their count and offset
// are read and the list is left as it was.
template <class TransferFunction, class List>
void TransferClipList(TransferFunction& transfer, List& list, const char* name)
{
    if constexpr (IsStreamReader<TransferFunction>())
    {
        // The two integers must be consumed to keep the stream in step with the fields that
        // follow. Unlike ReadArrayFromResourceImage, this leaves the image active, so it still
        // serves the next array that can use it.
        if (ReadsFromResourceImage(transfer))
        {
            SInt32 count = 0;
            SInt32 offset = 0;
            transfer.TransferBasicData(count);
            transfer.TransferBasicData(offset);
            return;
        }
    }
    transfer.Transfer(list, name, kClipListFlags);
}
} // namespace

template <class TransferFunction> void SerializeTraits<QuaternionCurve>::Transfer(QuaternionCurve& data, TransferFunction& transfer)
{
    transfer.Transfer(data.curve, "curve");
    transfer.Transfer(data.path, "path");
}
INSTANTIATE_TRAITS_TRANSFER(QuaternionCurve)

Vector3Curve::Vector3Curve()
{
    curve.SetPreInfinity(2);
    curve.SetPostInfinity(2);
}

template <class TransferFunction> void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

FloatCurve::FloatCurve()
{
    curve.SetPreInfinity(2);
    curve.SetPostInfinity(2);
}

template <class TransferFunction> void FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.TransferWithTypeString(script, "script", "PPtr<MonoScript>");
}

// Used for the ordinary form only: from a resource image these 8-byte records are copied whole and
// this method does not run.
template <class TransferFunction> void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

template <class TransferFunction> void PPtrCurve::Transfer(TransferFunction& transfer)
{
    TransferImageArray(transfer, curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.TransferWithTypeString(script, "script", "PPtr<MonoScript>");
}

// The image form holds the records as they lie in memory.
static_assert(sizeof(GenericBinding) == 16 && sizeof(PPtrKeyframe) == 8);

// An image read bypasses these calls and copies the 16-byte record as it lies in memory. A change
// to the members therefore affects that form too, even if this list of fields stays the same.
template <class TransferFunction> void GenericBinding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
}

template <class TransferFunction> void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    TransferImageArray(transfer, genericBindings, "genericBindings");
    TransferImageArray(transfer, pptrCurveMapping, "pptrCurveMapping");
}

INSTANTIATE_TEMPLATE_TRANSFER(Vector3Curve)
INSTANTIATE_TEMPLATE_TRANSFER(FloatCurve)
INSTANTIATE_TEMPLATE_TRANSFER(PPtrKeyframe)
INSTANTIATE_TEMPLATE_TRANSFER(PPtrCurve)
INSTANTIATE_TEMPLATE_TRANSFER(GenericBinding)
INSTANTIATE_TEMPLATE_TRANSFER(AnimationClipBindingConstant)

AnimationClip::AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode) : Motion(label, mode) {}

// The muscle clip is not deleted by itself, since its memory belongs to m_ClipAllocator. The
// pointer is cleared before the release so that it never refers to freed memory.
AnimationClip::~AnimationClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.ReleaseAll();
    // A ring whose head points to itself is empty. Nodes that were linked are detached in
    // PrepareForDestroy, not here.
    m_States.previous = m_States.next = &m_States;
}

// Stored data using the first name is matched to the second, so a value saved as m_UseCompression
// arrives in m_Compressed.
void AnimationClip::RegisterClassWithRenames()
{
    RegisterClass();
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

// One callback serves all clips. A new one replaces the last, and null turns the calls off, as
// each caller tests it first.
void AnimationClip::SetClipChangedCallback(ClipChangedCallback callback)
{
    s_ClipChangedCallback = callback;
}

AnimationClip::ClipChangedCallback AnimationClip::GetClipChangedCallback()
{
    return s_ClipChangedCallback;
}

// Fires the events passed when time moves from one point to another. A step from 0.2 to 0.5 fires
// those after 0.2 up to and including 0.5; startInclusive adds one at exactly 0.2. When the times
// run against the direction of play, the step is taken as a wrap past the clip's end. The list
// must be sorted by time, as the plain steps stop early. Equal times fire nothing, even with
// startInclusive.
void AnimationClip::FireAnimationEvents(float from, float to, Component& component, const uint32_t* stateInfo,
                                        const AnimatorClipInfo* clipInfo, bool startInclusive, bool reverse)
{
    if (from == to)
        return;
    // A receiver may change the clip's list: its size is read again after every dispatch.
    auto fire = [&](size_t i) { FireEvent(m_Events[i], component, nullptr, stateInfo, clipInfo); };
    if (!reverse && from < to)
    {
        for (size_t i = 0; i < m_Events.size(); ++i)
        {
            const float t = m_Events[i].time;
            if ((from < t || (startInclusive && from == t)) && t <= to)
                fire(i);
            // The index is checked again because the receiver just called may have shortened the
            // list.
            if (i < m_Events.size() && m_Events[i].time >= to)
                break;
        }
    }
    else if (!reverse)
    {
        // Forward play that wrapped: from 0.9 to 0.1 first fires the events after 0.9, then those
        // before 0.1, which keeps them in playing order.
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (m_Events[i].time > from)
                fire(i);
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (m_Events[i].time < to)
                fire(i);
    }
    else if (to < from)
    {
        for (size_t i = m_Events.size(); i-- > 0;)
        {
            // The index was taken from the size at the start, so after a receiver removes events
            // it can lie past the end. The loop then walks down until it is valid again.
            if (i >= m_Events.size())
                continue;
            const float t = m_Events[i].time;
            if (to <= t && (t < from || (startInclusive && t == from)))
                fire(i);
            if (i < m_Events.size() && m_Events[i].time <= to)
                break;
        }
    }
    else
    {
        // Reverse play that wrapped: from 0.1 to 0.9 goes down through the events before 0.1, then
        // from the last event down through those after 0.9.
        for (size_t i = m_Events.size(); i-- > 0;)
            if (i < m_Events.size() && m_Events[i].time < from)
                fire(i);
        for (size_t i = m_Events.size(); i-- > 0;)
            if (i < m_Events.size() && m_Events[i].time > to)
                fire(i);
    }
}

void AnimationClip::AfterLoad(int)
{
    NotifyUsers(kDidModifyMotion);
    // This inverted range is the mark for "not computed" that GetRange tests. Code that changes
    // keys, events or the sample rate must restore it, or GetRange keeps returning the old range.
    m_CachedRange = {kInfinity, -kInfinity};
    if (s_ClipChangedCallback)
        s_ClipChangedCallback(this, m_States);
}

void AnimationClip::PrepareForDestroy()
{
    // A null clip tells the callback that the clip is going away, where AfterLoad passes the clip
    // itself. It runs while the ring is still linked, so the callback can walk the states.
    if (s_ClipChangedCallback)
        s_ClipChangedCallback(nullptr, m_States);
    ClipStateListNode* node = m_States.next;
    while (node != &m_States)
    {
        // The successor is read before the links are cleared, otherwise the walk would lose its
        // way. The nodes are only detached and not freed here; null links mark them as belonging
        // to no ring.
        ClipStateListNode* next = node->next;
        node->previous = node->next = nullptr;
        node = next;
    }
    m_States.previous = m_States.next = &m_States;
    NotifyUsers(kDidModifyMotion);
    Motion::PrepareForDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // The old name is copied because SetName replaces the text behind GetName. Users are notified
    // only on a real change, so setting the same name again costs them nothing.
    const std::string previous = GetName();
    NamedObject::SetName(name);
    if (previous != GetName())
        NotifyUsers(kDidModifyMotion);
}

// Comes from the muscle clip's own start and stop, not from the curves as in GetRange: a start of
// 0.5 and a stop of 2 give 1.5. Without a muscle clip it is 0.
float AnimationClip::GetDuration()
{
    return m_MuscleClip ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    return m_MuscleClip ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    if (!m_MuscleClip)
        return Vector3f(0, 0, 0);
    return Vector3f(m_MuscleClip->m_AverageSpeed.x, m_MuscleClip->m_AverageSpeed.y, m_MuscleClip->m_AverageSpeed.z);
}

// Scales the length of the average velocity by 1 + (turn / 2)². An average speed of (3, 0, 4) has
// length 5, and with an angular speed of 1 the result is 5 * 1.25 = 6.25. A clip that turns on the
// spot still gives 0, since the length is a factor.
float AnimationClip::GetEffectiveSpeed()
{
    const Vector3f v = GetAverageSpeed();
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    const double turn = double(GetAverageAngularSpeed()) * 0.5;
    return float(length * (1.0 + turn * turn));
}

bool AnimationClip::IsLooping()
{
    return m_MuscleClip ? m_MuscleClip->m_LoopTime : false;
}

// One animator curve with a muscle index beyond the root slots is enough. Curves that drive only
// the root do not make a clip human, which lets UpgradeMotionCurveNames rename them.
bool AnimationClip::IsHumanMotion()
{
    for (const FloatCurve& curve : m_FloatCurves)
        if (curve.classID == kAnimatorClassID &&
            mecanim::GetMuscleCurveIndex(mecanim::CRCKey(curve.attribute.c_str(), curve.attribute.size())) >
                mecanim::kLastRootCurveSlot)
            return true;
    return false;
}

dynamic_array<PPtr<Object>> AnimationClip::CollectClips()
{
    dynamic_array<PPtr<Object>> clips(kMemDynamicArray);
    clips.push_back(PPtr<Object>(GetInstanceID()));
    return clips;
}

// The size acts as a validity mark: ResetToDefaultMuscleClip leaves a constructed clip with size
// 0, which is reported here as null. The other getters look at the pointer alone and so read the
// default values.
mecanim::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// Computes the time span over all curves and events once and caches it. Only the first and last
// key of each curve are looked at, so keys have to be in time order. Empty curves are skipped, as
// they have no first key.
std::pair<float, float> AnimationClip::GetRange()
{
    if (!(m_CachedRange.first == kInfinity && m_CachedRange.second == -kInfinity))
        return m_CachedRange;
    float start = kInfinity;
    float stop = -kInfinity;
    for (const QuaternionCurve& c : m_RotationCurves)
        if (c.curve.GetKeyCount() > 0)
            ExtendRange(c.curve.GetKey(0).time, c.curve.GetKey(c.curve.GetKeyCount() - 1).time, start, stop);
    for (const std::vector<Vector3Curve>* list : {&m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& c : *list)
            if (c.curve.GetKeyCount() > 0)
                ExtendRange(c.curve.GetKey(0).time, c.curve.GetKey(c.curve.GetKeyCount() - 1).time, start, stop);
    for (const FloatCurve& c : m_FloatCurves)
        if (c.curve.GetKeyCount() > 0)
            ExtendRange(c.curve.GetKey(0).time, c.curve.GetKey(c.curve.GetKeyCount() - 1).time, start, stop);
    // The last object key holds for one sample; a rate of 0 has no sample length.
    const float sampleLength = m_SampleRate != 0.0f ? 1.0f / m_SampleRate : 0.0f;
    // With a sample rate of 30, a last object key at 2.0 extends the range to about 2.033.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            ExtendRange(c.curve[0].time, c.curve[c.curve.size() - 1].time + sampleLength, start, stop);
    if (!m_Events.empty())
        ExtendRange(m_Events.front().time, m_Events.back().time, start, stop);
    // Nothing extended the range, so the clip has neither keys nor events and gets 0 to 1. This
    // also replaces the "not computed" mark, so the result can be cached.
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRange = {start, stop};
    return m_CachedRange;
}

// Entry i of the result belongs to rotation curve i, and the curves themselves stay unchanged. The
// warning appears at most once per call, however many curves start early.
void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out)
{
    out.resize(m_RotationCurves.size());
    bool logged = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        out[i].CompressQuatCurve(curve);
        // Testing the first key suffices with keys in time order. The small tolerance lets a time
        // such as -0.000001 pass as zero.
        if (!logged && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < -1e-5f)
        {
            const std::string text = std::string("Animation Clip ") + GetName() +
                                     " contains negative time keys. This may cause your animation to look wrong, as "
                                     "negative time keys are not supported in compressed animation clips!";
            LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogPlain, GetInstanceID());
            logged = true;
        }
    }
}

// Replaces all rotation curves, so an empty list clears them. Callers must therefore be sure the
// list was really read.
void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& list)
{
    m_RotationCurves.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        QuaternionCurve& target = m_RotationCurves[i];
        if (list[i].DecompressQuatCurve(target))
            continue;
        // Counts that disagree would read past the packed bytes: the curve loads without keys.
        std::string text = std::string("AnimationClip '") + GetName() + "': the compressed rotation curve '" +
                           list[i].m_Path + "' is corrupt (its key, rotation and tangent counts disagree); it is loaded without keys";
        ErrorStringObject(text.c_str(), GetInstanceID());
        // The path and infinity modes are still taken over, so the curve keeps its place and
        // target. The cache is invalidated because the keys were changed directly and not through
        // the curve.
        target.curve.GetKeys().clear();
        target.curve.SetPreInfinity(list[i].m_PreInfinity);
        target.curve.SetPostInfinity(list[i].m_PostInfinity);
        target.curve.InvalidateCache();
        target.path = list[i].m_Path;
    }
}

// Releases the whole allocator, so every pointer into the former muscle clip becomes invalid. The
// size is not touched: if it was 0, GetMuscleClip keeps returning null until the size is set.
mecanim::ClipMuscleConstant& AnimationClip::NewMuscleClip()
{
    m_MuscleClip = nullptr;
    m_ClipAllocator.ReleaseAll();
    m_MuscleClip = m_ClipAllocator.Construct<mecanim::ClipMuscleConstant>();
    assert(m_MuscleClip != nullptr);
    return *m_MuscleClip;
}

// Only returns the measured size; m_MuscleClipSize is left for the caller to set.
uint32_t AnimationClip::MeasureMuscleClipSize()
{
    return MeasureStoredBlobSize(m_MuscleClip, m_ClipAllocator, "m_MuscleClip");
}

// Unlike NewMuscleClip it also sets the size to 0, which hides the default clip from
// GetMuscleClip.
void AnimationClip::ResetToDefaultMuscleClip()
{
    m_MuscleClip = nullptr;
    m_ClipAllocator.ReleaseAll();
    m_MuscleClip = m_ClipAllocator.Construct<mecanim::ClipMuscleConstant>();
    m_MuscleClipSize = 0;
}

// Gives the animator's motion curves of a clip that is not human their root names.
void AnimationClip::UpgradeMotionCurveNames()
{
    if (IsHumanMotion())
        return;
    static const char* const kOld[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                       "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    for (FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != kAnimatorClassID)
            continue;
        for (const char* old : kOld)
            if (curve.attribute == old)
            {
                // Skips the six letters of "Motion" and keeps the rest: "MotionT.x" becomes
                // "RootT.x" and "MotionQ.w" becomes "RootQ.w".
                curve.attribute = std::string("Root") + (old + 6);
                break;
            }
    }
}

// Builds the binding table from the muscle clip's value list, with one binding for a whole vector
// or rotation. It appends, so the table should be empty beforehand, and it does nothing when any
// link down to the value list is null.
void AnimationClip::DeriveGenericBindings()
{
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull() || m_MuscleClip->m_Clip->m_Binding.IsNull())
        return;
    const mecanim::BlobArray<mecanim::ValueConstant>& values = m_MuscleClip->m_Clip->m_Binding->m_ValueArray;
    // The step depends on the type. A position, a rotation and one float are 3 + 4 + 1 = 8 values
    // and give three bindings, read at indices 0, 3 and 7. Components must therefore lie together,
    // with x first.
    for (uint32_t i = 0; i < values.size();)
    {
        const mecanim::ValueConstant& value = values[i];
        GenericBinding binding;
        if (value.m_TypeID == mecanim::PositionXID() || value.m_TypeID == mecanim::QuaternionXID() ||
            value.m_TypeID == mecanim::ScaleXID())
        {
            binding.path = value.m_ID;
            binding.classID = kTransformClassID;
            if (value.m_TypeID == mecanim::PositionXID())
            {
                binding.attribute = 1;
                i += 3;
            }
            else if (value.m_TypeID == mecanim::QuaternionXID())
            {
                binding.attribute = 2;
                i += 4;
            }
            else
            {
                binding.attribute = 3;
                i += 3;
            }
        }
        else
        {
            // For other values the identifier names the animator property, so it goes into
            // attribute, whereas for transforms it is the path.
            binding.path = 0;
            binding.attribute = value.m_ID;
            binding.classID = kAnimatorClassID;
            i += 1;
        }
        m_ClipBindingConstant.genericBindings.push_back(binding);
    }
}

// Two lists are stored side by side, plain and compressed, and m_Compressed tells which one
// carries the data. It must already have been transferred.
template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    // Can be true only when m_Compressed is set, so the uncompressed branches always move the
    // second list as well.
    const bool omitCompressed = m_Compressed && (transfer.GetFlags() & kOmitCompressedCurves) != 0;
    if constexpr (IsReader<TransferFunction>())
    {
        if (m_Compressed)
        {
            // The plain list still has its place in the stored data. It is read into a temporary
            // to move past it without touching m_RotationCurves.
            std::vector<QuaternionCurve> dropped;
            TransferClipList(transfer, dropped, "m_RotationCurves");
            if (!omitCompressed)
            {
                std::vector<CompressedAnimationCurve> compressed;
                // Must be asked before the list is read. In image mode the list stays empty, and
                // decompressing it would wipe the curves; the same goes for a field the converting
                // reader did not find.
                const bool skipped = ReadsFromResourceImage(transfer);
                TransferClipList(transfer, compressed, "m_CompressedRotationCurves");
                if (!skipped && FieldWasRead(transfer))
                    DecompressRotationCurves(compressed);
            }
        }
        else
        {
            TransferClipList(transfer, m_RotationCurves, "m_RotationCurves");
            if (!omitCompressed)
            {
                std::vector<CompressedAnimationCurve> dropped;
                TransferClipList(transfer, dropped, "m_CompressedRotationCurves");
            }
        }
    }
    else if constexpr (IsWriter<TransferFunction>())
    {
        std::vector<CompressedAnimationCurve> compressed;
        if (m_Compressed)
        {
            std::vector<QuaternionCurve> none;
            transfer.Transfer(none, "m_RotationCurves", kClipListFlags);
            // Runs even when its result is not written, so the warning about negative times is
            // still given.
            CompressRotationCurves(compressed);
            if (!omitCompressed)
                transfer.Transfer(compressed, "m_CompressedRotationCurves", kClipListFlags);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kClipListFlags);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kClipListFlags);
        }
    }
    else
    {
        // Type tree and reference visit: the layout only (the compressed form holds no references,
        // but its compression still reports negative times, as writing would).
        std::vector<QuaternionCurve> curves;
        std::vector<CompressedAnimationCurve> compressed;
        if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        {
            if (m_Compressed)
                CompressRotationCurves(compressed);
        }
        transfer.Transfer(curves, "m_RotationCurves", kClipListFlags);
        if (!omitCompressed)
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kClipListFlags);
    }
}

// The blob is read into, or written from, memory owned by m_ClipAllocator. The reference visit
// stops after the size, and the type tree describes a temporary so that the clip's own blob is
// left alone.
template <class TransferFunction> void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        auto prototype = std::make_unique<mecanim::ClipMuscleConstant>();
        transfer.Transfer(*prototype, "m_MuscleClip");
    }
    else
    {
        mecanim::BlobAllocatorScope scope(&m_ClipAllocator);
        bool trusted = true;
        // A reader reserves the stored size before the root is constructed. A writer without a
        // blob constructs a default one, so there is a root to write.
        if (m_MuscleClip == nullptr)
        {
            if constexpr (IsReader<TransferFunction>())
            {
                trusted = ReserveStoredBlob(transfer, m_ClipAllocator, m_MuscleClipSize);
            }
            m_MuscleClip = m_ClipAllocator.Construct<mecanim::ClipMuscleConstant>();
        }
        if (!TransferBlobRoot(transfer, m_MuscleClip, "m_MuscleClip"))
            trusted = false;
        if constexpr (IsReader<TransferFunction>())
        {
            // A failed reservation, transfer or allocation all end here. The partly filled blob is
            // dropped as a whole, because its inner pointers may not be complete, and loading goes
            // on with the remaining fields.
            if (!trusted || scope.Failed())
            {
                char text[256];
                std::snprintf(text, sizeof text,
                              "AnimationClip '%s': the stored muscle clip (%u bytes) is corrupt or could not be "
                              "allocated; the clip keeps a default muscle clip",
                              GetName(), unsigned(m_MuscleClipSize));
                ErrorStringObject(text, GetInstanceID());
                ResetToDefaultMuscleClip();
            }
        }
    }
}

// Fields are moved in the order of these calls, so moving one changes the stored layout. The flags
// come first because TransferRotationCurves branches on m_Compressed.
template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kClipSettingFlags);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kClipSettingFlags);
    transfer.Align();
    TransferRotationCurves(transfer);
    TransferClipList(transfer, m_PositionCurves, "m_PositionCurves");
    TransferClipList(transfer, m_ScaleCurves, "m_ScaleCurves");
    TransferClipList(transfer, m_FloatCurves, "m_FloatCurves");
    TransferClipList(transfer, m_PPtrCurves, "m_PPtrCurves");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (IsSafeReader<TransferFunction>())
    {
        // Needs the float curves, so it comes after their transfer. Only the converting reader
        // meets older layouts, hence the compile-time test around it.
        if (transfer.IsVersionAtMost(4))
            UpgradeMotionCurveNames();
        if (transfer.IsVersionAtMost(5))
        {
            // Overrides the m_Legacy read above. A stored type of 1 makes the clip legacy and
            // another value does not; when the field is absent the preset 1 stays and the clip is
            // legacy.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    if constexpr (IsSafeReader<TransferFunction>())
    {
        // Stored bindings are the clip's own: derive them only for data that has none.
        if (m_ClipBindingConstant.genericBindings.empty())
            DeriveGenericBindings();
    }
    TransferClipList(transfer, m_Events, "m_Events");
}

ORVEX_IMPLEMENT_TRANSFER(AnimationClip)
