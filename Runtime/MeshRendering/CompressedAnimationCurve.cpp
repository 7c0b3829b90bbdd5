/*
 * Packs a rotation curve into bit-packed arrays of times, values and tangents, and rebuilds it
 * from them. Times become differences of whole hundredths of a second, and tangents are stored
 * once when the incoming and outgoing ones match on all keys. Decompression recognises that case
 * from the item count alone, so the counts of the three arrays must agree. Rebuilt times are
 * therefore only accurate to a hundredth.
 */
#include "Runtime/MeshRendering/CompressedAnimationCurve.h"

#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace
{
constexpr int kSlopeBits = 6;

bool SameQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    // Exact comparison: a NaN component counts as different, so both tangent sets are then kept.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void CompressedAnimationCurve::PackTimes(const AnimationCurveQuat::Keyframe* keys, int count)
{
    // Starting at 0 means only negative times shift the curve; a first key at 0.5 stays at 0.5.
    float smallest = 0.0f;
    for (int i = 0; i < count; ++i)
        smallest = std::min(smallest, keys[i].time);
    std::vector<uint32_t> deltas(size_t(std::max(count, 0)));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const float hundredths = (keys[i].time - smallest) * 100.0f;
        // Fractions are cut off, negative or NaN input becomes 0, and the upper limit keeps the
        // conversion within the uint32_t range.
        const uint32_t k = hundredths > 0.0f ? uint32_t(std::min(hundredths, 4294967040.0f)) : 0u;
        // Times 0, 0.5 and 1.25 become 0, 50 and 125, stored as 0, 50 and 75. If a time decreases,
        // the unsigned difference wraps, and the sum in UnpackTimes wraps back.
        deltas[size_t(i)] = k - previous;
        previous = k;
    }
    m_Times.PackInts(deltas.data(), count);
}

void CompressedAnimationCurve::UnpackTimes(AnimationCurveQuat::KeyframeContainer& keys) const
{
    std::vector<uint32_t> deltas(m_Times.m_NumItems);
    m_Times.UnpackInts(deltas.data());
    keys.resize_initialized(deltas.size(), AnimationCurveQuat::Keyframe());
    uint32_t sum = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        sum += deltas[i];
        // Multiplied in double because a float cannot hold every 32-bit sum exactly.
        keys[i].time = float(double(sum) * 0.01);
    }
}

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat::KeyframeContainer& keys = source.curve.GetKeys();
    const int n = int(keys.size());
    PackTimes(keys.data(), n);
    std::vector<Quaternionf> values(static_cast<size_t>(n));
    bool equalSlopes = true;
    // All incoming tangents come first, then all outgoing ones. With two keys, the second key's
    // outgoing tangent starts at 4 * 2 + 4 * 1 = 12.
    std::vector<float> slopes(size_t(n) * 8);
    for (int i = 0; i < n; ++i)
    {
        const AnimationCurveQuat::Keyframe& key = keys[size_t(i)];
        values[size_t(i)] = key.value;
        const float in[4] = {key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w};
        const float out[4] = {key.outSlope.x, key.outSlope.y, key.outSlope.z, key.outSlope.w};
        std::copy(in, in + 4, slopes.begin() + long(4 * i));
        std::copy(out, out + 4, slopes.begin() + long(4 * n + 4 * i));
        equalSlopes = equalSlopes && SameQuaternion(key.inSlope, key.outSlope);
    }
    m_Values.PackQuats(values.data(), n);
    // When the tangents match, only the first half of the array is packed.
    m_Slopes.PackFloats(slopes.data(), 1, 4, equalSlopes ? 4 * n : 8 * n, kSlopeBits, false);
    m_PreInfinity = source.curve.GetPreInfinity();
    m_PostInfinity = source.curve.GetPostInfinity();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& target) const
{
    // The 64-bit count keeps 4 * n and 8 * n from overflowing below. The checks come before any
    // write, so a refused curve leaves the target unchanged.
    const uint64_t n = m_Times.m_NumItems;
    // Every key needs its rotation and its tangents; stored data that has not got them is refused.
    if (!m_Times.IsWellFormed() || !m_Values.IsWellFormed() || !m_Slopes.IsWellFormed() || m_Values.m_NumItems != n ||
        (uint64_t(m_Slopes.m_NumItems) != 4 * n && uint64_t(m_Slopes.m_NumItems) != 8 * n))
        return false;
    AnimationCurveQuat::KeyframeContainer& keys = target.curve.GetKeys();
    UnpackTimes(keys);
    std::vector<Quaternionf> values(static_cast<size_t>(n));
    m_Values.UnpackQuats(values.data());
    std::vector<float> slopes(m_Slopes.m_NumItems);
    m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, -1);
    // An empty curve matches both counts, which does no harm because the loop then does not run.
    const bool separate = uint64_t(m_Slopes.m_NumItems) == 8 * n;
    for (size_t i = 0; i < size_t(n); ++i)
    {
        keys[i].value = values[i];
        const float* in = &slopes[4 * i];
        const float* out = separate ? &slopes[size_t(4 * n + 4 * i)] : in;
        keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    target.curve.SetPreInfinity(m_PreInfinity);
    target.curve.InvalidateCache();
    target.curve.SetPostInfinity(m_PostInfinity);
    target.curve.InvalidateCache();
    target.path = m_Path;
    return true;
}

template <class TransferFunction> void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    // No member refers to an object, so a pass that remaps object references has nothing to visit.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
}

INSTANTIATE_TEMPLATE_TRANSFER(CompressedAnimationCurve)
