/*
 * Moves a tree's wind from its current direction and strength towards a requested one and turns
 * the result into shader constants. The parameters are stored by walking tables of names and
 * offsets, so a table row ties a stored name to its memory. SetWind records a target and a time
 * span counted from the last Advance; Advance then moves direction and strength along that span,
 * reads the parameter curves at the clamped strength, adds to ten phases and rewrites the constant
 * block. The settings are plain memory that CopyParams copies whole, while the simulation state
 * stays out of both copying and serialization.
 */
#include "Runtime/SceneLighting/SpeedTreeWind.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One run of consecutive floats of a stored struct: a scalar (count 1, the stem is the name), a
// curve ("<stem>_<i>") or the ten oscillation curves ("Oscillation<k>_<i>", count 100); or a
// nested node (count 0) of the given kind. Every backend walks these tables, so the stored names,
// their order and the memory they land in are written down once.
enum WindRunKind : uint8_t
{
    kRunFloats,
    kRunBranchLevel,
    kRunWindGroup,
};

// For a nested node the stem is the node's own name; count stays 0 because the nested struct has a
// table of its own.
struct WindFieldRun
{
    const char* stem;
    uint16_t count;
    uint16_t offset; // bytes from the struct's start
    WindRunKind kind;
};

// The offset is narrowed to 16 bits, which the 1,376-byte block fits. COUNT is in floats and is
// not checked against the field, so a row must match the array length in the header: a larger
// number would run on into the next field.
#define WIND_RUN(TYPE, FIELD, NAME, COUNT) {NAME, COUNT, uint16_t(offsetof(TYPE, FIELD)), kRunFloats}

// Three curves of 10 plus 3 scalars make 33 floats, the whole struct. A field without a row would
// be neither read nor written.
const WindFieldRun kBranchLevelRuns[] = {
    WIND_RUN(SBranchWindLevel, m_afDistance, "m_afDistance", 10),
    WIND_RUN(SBranchWindLevel, m_afDirectionAdherence, "m_afDirectionAdherence", 10),
    WIND_RUN(SBranchWindLevel, m_afWhip, "m_afWhip", 10),
    WIND_RUN(SBranchWindLevel, m_fTurbulence, "m_fTurbulence", 1),
    WIND_RUN(SBranchWindLevel, m_fTwitch, "m_fTwitch", 1),
    WIND_RUN(SBranchWindLevel, m_fTwitchFreqScale, "m_fTwitchFreqScale", 1),
};

// Five curves of 10 plus 6 scalars make 56 floats.
const WindFieldRun kWindGroupRuns[] = {
    WIND_RUN(SWindGroup, m_afRippleDistance, "m_afRippleDistance", 10),
    WIND_RUN(SWindGroup, m_afTumbleFlip, "m_afTumbleFlip", 10),
    WIND_RUN(SWindGroup, m_afTumbleTwist, "m_afTumbleTwist", 10),
    WIND_RUN(SWindGroup, m_afTumbleDirectionAdherence, "m_afTumbleDirectionAdherence", 10),
    WIND_RUN(SWindGroup, m_afTwitchThrow, "m_afTwitchThrow", 10),
    WIND_RUN(SWindGroup, m_fTwitchSharpness, "m_fTwitchSharpness", 1),
    WIND_RUN(SWindGroup, m_fRollMaxScale, "m_fRollMaxScale", 1),
    WIND_RUN(SWindGroup, m_fRollMinScale, "m_fRollMinScale", 1),
    WIND_RUN(SWindGroup, m_fRollSpeed, "m_fRollSpeed", 1),
    WIND_RUN(SWindGroup, m_fRollSeparation, "m_fRollSeparation", 1),
    WIND_RUN(SWindGroup, m_fLeewardScalar, "m_fLeewardScalar", 1),
};

// 126 floats before the nested nodes, 2 x 33 and 2 x 56 inside them and 29 after give 333, the
// count the header asserts.
const WindFieldRun kParamsRuns[] = {
    WIND_RUN(SParams, m_fStrengthResponse, "m_fStrengthResponse", 1),
    WIND_RUN(SParams, m_fDirectionResponse, "m_fDirectionResponse", 1),
    WIND_RUN(SParams, m_fAnchorOffset, "m_fAnchorOffset", 1),
    WIND_RUN(SParams, m_fAnchorDistanceScale, "m_fAnchorDistanceScale", 1),
    WIND_RUN(SParams, m_afOscillation, "Oscillation", 100),
    WIND_RUN(SParams, m_fGlobalHeight, "m_fGlobalHeight", 1),
    WIND_RUN(SParams, m_fGlobalHeightExponent, "m_fGlobalHeightExponent", 1),
    WIND_RUN(SParams, m_afGlobalDistance, "m_afGlobalDistance", 10),
    WIND_RUN(SParams, m_afGlobalDirectionAdherence, "m_afGlobalDirectionAdherence", 10),
    {"BranchLevel1", 0, uint16_t(offsetof(SParams, BranchLevel1)), kRunBranchLevel},
    {"BranchLevel2", 0, uint16_t(offsetof(SParams, BranchLevel2)), kRunBranchLevel},
    {"LeafGroup1", 0, uint16_t(offsetof(SParams, LeafGroup1)), kRunWindGroup},
    {"LeafGroup2", 0, uint16_t(offsetof(SParams, LeafGroup2)), kRunWindGroup},
    WIND_RUN(SParams, m_afFrondRippleDistance, "m_afFrondRippleDistance", 10),
    WIND_RUN(SParams, m_fFrondRippleTile, "m_fFrondRippleTile", 1),
    WIND_RUN(SParams, m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar", 1),
    WIND_RUN(SParams, m_fRollingNoiseSize, "m_fRollingNoiseSize", 1),
    WIND_RUN(SParams, m_fRollingNoiseTwist, "m_fRollingNoiseTwist", 1),
    WIND_RUN(SParams, m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence", 1),
    WIND_RUN(SParams, m_fRollingNoisePeriod, "m_fRollingNoisePeriod", 1),
    WIND_RUN(SParams, m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed", 1),
    WIND_RUN(SParams, m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin", 1),
    WIND_RUN(SParams, m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust", 1),
    WIND_RUN(SParams, m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset", 1),
    WIND_RUN(SParams, m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin", 1),
    WIND_RUN(SParams, m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin", 1),
    WIND_RUN(SParams, m_fGustFrequency, "m_fGustFrequency", 1),
    WIND_RUN(SParams, m_fGustStrengthMin, "m_fGustStrengthMin", 1),
    WIND_RUN(SParams, m_fGustStrengthMax, "m_fGustStrengthMax", 1),
    WIND_RUN(SParams, m_fGustDurationMin, "m_fGustDurationMin", 1),
    WIND_RUN(SParams, m_fGustDurationMax, "m_fGustDurationMax", 1),
    WIND_RUN(SParams, m_fGustRiseScalar, "m_fGustRiseScalar", 1),
    WIND_RUN(SParams, m_fGustFallScalar, "m_fGustFallScalar", 1),
};

// These four sit between m_sParams and the option flags, which SpeedTreeWind::Transfer handles
// itself. Their offsets count from the start of the settings, not of SParams.
const WindFieldRun kWindRuns[] = {
    WIND_RUN(SpeedTreeWindSettings, BranchWindAnchor0, "BranchWindAnchor0", 1),
    WIND_RUN(SpeedTreeWindSettings, BranchWindAnchor1, "BranchWindAnchor1", 1),
    WIND_RUN(SpeedTreeWindSettings, BranchWindAnchor2, "BranchWindAnchor2", 1),
    WIND_RUN(SpeedTreeWindSettings, m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length", 1),
};
#undef WIND_RUN

// The position is the flag's index in m_abOptions: BRANCH_DIRECTIONAL_1 is entry 3 and
// BRANCH_DIRECTIONAL_2 entry 9, as the enum in the header says. Inserting a name in the middle
// would tie the later names to the wrong flags.
const char* const kOptionNames[kWindOptionCount] = {
    "GLOBAL_WIND", "GLOBAL_PRESERVE_SHAPE", "BRANCH_SIMPLE_1", "BRANCH_DIRECTIONAL_1", "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1", "BRANCH_WHIP_1", "BRANCH_OSC_COMPLEX_1", "BRANCH_SIMPLE_2", "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2", "BRANCH_TURBULENCE_2", "BRANCH_WHIP_2", "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1", "LEAF_RIPPLE_COMPUTED_1", "LEAF_TUMBLE_1", "LEAF_TWITCH_1", "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2", "LEAF_RIPPLE_COMPUTED_2", "LEAF_TUMBLE_2", "LEAF_TWITCH_2", "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED", "FROND_RIPPLE_TWO_SIDED", "FROND_RIPPLE_ADJUST_LIGHTING", "ROLLING",
};

// Indexed by SpeedTreeWindConstant, so a reorder must be made in both places.
const char* const kConstantNames[kWindConstantCount] = {
    "_ST_WindVector",       "_ST_WindGlobal",      "_ST_WindBranch",       "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",   "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",  "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble",  "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple",
};

// Phase k's vector and component in the constant block.
const int kPhaseSlots[kWindPhaseCount] = {
    kWindGlobal * 4,         kWindBranch * 4,         kWindBranch * 4 + 2,     kWindLeaf1Ripple * 4,
    kWindLeaf1Tumble * 4,    kWindLeaf1Twitch * 4 + 2, kWindLeaf2Ripple * 4,   kWindLeaf2Tumble * 4,
    kWindLeaf2Twitch * 4 + 2, kWindFrondRipple * 4,
};

// The leaf names of one table, in walk order; the strings live as long as the process.
struct WindRunNames
{
    // Not changed after construction, which keeps the c_str pointers handed out by
    // TransferWindRuns valid.
    std::vector<std::string> names;

    template <size_t N> explicit WindRunNames(const WindFieldRun (&runs)[N])
    {
        for (const WindFieldRun& run : runs)
        {
            // Nested nodes take no entry here; TransferWindRuns does not count them either, so its
            // counter stays in step with this list.
            if (run.kind != kRunFloats)
                continue;
            // Names follow memory order. In the 100-float run, float 37 gets k = 3 and i = 7, so
            // "Oscillation3_7" names m_afOscillation[3][7].
            if (run.count == 1)
                names.emplace_back(run.stem);
            else if (run.count == 100)
                for (int k = 0; k < 10; ++k)
                    for (int i = 0; i < 10; ++i)
                        names.push_back(std::string(run.stem) + std::to_string(k) + "_" + std::to_string(i));
            else
                for (int i = 0; i < run.count; ++i)
                    names.push_back(std::string(run.stem) + "_" + std::to_string(i));
        }
    }
};

// Built on the first call and then reused, so later transfers build no strings. The same holds for
// the three functions below.
const WindRunNames& BranchLevelNames()
{
    static const WindRunNames s_Names(kBranchLevelRuns);
    return s_Names;
}
const WindRunNames& WindGroupNames()
{
    static const WindRunNames s_Names(kWindGroupRuns);
    return s_Names;
}
const WindRunNames& ParamsNames()
{
    static const WindRunNames s_Names(kParamsRuns);
    return s_Names;
}
const WindRunNames& WindNames()
{
    static const WindRunNames s_Names(kWindRuns);
    return s_Names;
}

// The table's offsets count from base, so base must point to the struct the table was written for,
// and names must come from that same table; neither is checked.
template <class TransferFunction, size_t N>
void TransferWindRuns(TransferFunction& transfer, uint8_t* base, const WindFieldRun (&runs)[N], const WindRunNames& names)
{
    // Counts floats across runs. In the branch table, floats 0 to 29 are the curves and 30 is
    // m_fTurbulence.
    size_t leaf = 0;
    for (const WindFieldRun& run : runs)
    {
        uint8_t* field = base + run.offset;
        if (run.kind == kRunBranchLevel)
            transfer.Transfer(*reinterpret_cast<SBranchWindLevel*>(field), run.stem);
        else if (run.kind == kRunWindGroup)
            transfer.Transfer(*reinterpret_cast<SWindGroup*>(field), run.stem);
        else
        {
            // The 10 x 10 oscillation array is walked as 100 consecutive floats, row by row.
            float* values = reinterpret_cast<float*>(field);
            for (int i = 0; i < run.count; ++i)
                transfer.Transfer(values[i], names.names[leaf++].c_str());
        }
    }
}

// The curves stay zero, so distance, adherence and whip sample as 0 at any strength until an asset
// supplies them.
void SetBranchLevelDefaults(SBranchWindLevel& level)
{
    std::memset(&level, 0, sizeof(level));
    level.m_fTurbulence = 0.3f;
    level.m_fTwitch = 0.75f;
    level.m_fTwitchFreqScale = 0.3f;
}

void SetWindGroupDefaults(SWindGroup& group)
{
    std::memset(&group, 0, sizeof(group));
    group.m_fTwitchSharpness = 20.0f;
    group.m_fRollMaxScale = 1.0f;
    group.m_fRollMinScale = 1.0f;
    group.m_fRollSpeed = 0.3f;
    group.m_fRollSeparation = 0.005f;
    group.m_fLeewardScalar = 1.0f;
}

// One index pair and weight for every curve of an advance.
struct CurveSampler
{
    int i0 = 0;
    int i1 = 0;
    float w = 0.0f;

    // Ten samples span nine intervals, so strength 0.5 gives x = 4.5: samples 4 and 5 with weight
    // 0.5. Advance passes a strength already clamped to 0..1.
    explicit CurveSampler(float combined)
    {
        const float x = 9.0f * combined;
        const int i = int(x);
        // Full strength gives i = 9; pinning both indexes there with weight 0 keeps i + 1 from
        // reading past the last sample.
        if (i >= 9)
            i0 = i1 = 9;
        else if (i >= 0)
        {
            i0 = i;
            i1 = i + 1;
            w = x - float(i);
        }
    }
    // Takes the array by reference, so a curve of another length does not compile.
    float operator()(const float (&curve)[kSpeedTreeCurveSamples]) const
    {
        return (1.0f - w) * curve[i0] + w * curve[i1];
    }
};

// A zero vector has no direction; returning zero avoids a division by zero.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f::zero;
}

// Keeps progress at 1 once the end time has passed, so a finished glide holds its target.
double Clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Divides by the oscillation value that drives the same leaf group's twitch phase, so a faster
// phase gets a lower figure: sharpness 20 gives 400 at 0.5 and 100 at 2. A value near zero, or a
// negative one, gives 0 instead of a huge or negative quotient.
float TwitchSharpness(float sharpness, float oscillation)
{
    return oscillation < 1.1920929e-07f ? 0.0f : 10.0f * sharpness / oscillation;
}
} // namespace

const char* GetSpeedTreeWindConstantName(int constant)
{
    return constant >= 0 && constant < kWindConstantCount ? kConstantNames[constant] : nullptr;
}

// Phase 5 is the third component of vector 10, so its slot is 42. The slots must match where
// Advance writes m_Phases, because the manager uses them to replace those values. The index is not
// checked and must be 0 to 9.
int GetSpeedTreeWindPhaseSlot(int phase)
{
    return kPhaseSlots[phase];
}

template <class TransferFunction> void SBranchWindLevel::Transfer(TransferFunction& transfer)
{
    TransferWindRuns(transfer, reinterpret_cast<uint8_t*>(this), kBranchLevelRuns, BranchLevelNames());
}

template <class TransferFunction> void SWindGroup::Transfer(TransferFunction& transfer)
{
    TransferWindRuns(transfer, reinterpret_cast<uint8_t*>(this), kWindGroupRuns, WindGroupNames());
}

template <class TransferFunction> void SParams::Transfer(TransferFunction& transfer)
{
    TransferWindRuns(transfer, reinterpret_cast<uint8_t*>(this), kParamsRuns, ParamsNames());
}

// Only m_Settings goes through here; a read leaves direction, strength and phases as they are.
template <class TransferFunction> void SpeedTreeWind::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Settings.m_sParams, "m_sParams");
    TransferWindRuns(transfer, reinterpret_cast<uint8_t*>(&m_Settings), kWindRuns, WindNames());
    for (int i = 0; i < kWindOptionCount; ++i)
        transfer.Transfer(m_Settings.m_abOptions[i], kOptionNames[i]);
}

INSTANTIATE_TEMPLATE_TRANSFER(SpeedTreeWind)

void SpeedTreeWindSettings::SetDefaults()
{
    // Also clears what is not named below: the curves, m_fAnchorOffset, m_fGustFrequency, the
    // branch anchor and length floats and the flags. It must come first or it would wipe the
    // defaults. With zero oscillation curves the phases do not move.
    std::memset(this, 0, sizeof(*this));
    SParams& p = m_sParams;
    p.m_fStrengthResponse = 5.0f;
    p.m_fDirectionResponse = 2.5f;
    p.m_fAnchorDistanceScale = 1.0f;
    p.m_fGlobalHeight = 50.0f;
    p.m_fGlobalHeightExponent = 2.0f;
    SetBranchLevelDefaults(p.BranchLevel1);
    SetBranchLevelDefaults(p.BranchLevel2);
    SetWindGroupDefaults(p.LeafGroup1);
    SetWindGroupDefaults(p.LeafGroup2);
    p.m_fFrondRippleTile = 10.0f;
    p.m_fFrondRippleLightingScalar = 1.0f;
    p.m_fRollingNoiseSize = 0.005f;
    p.m_fRollingNoiseTwist = 9.0f;
    p.m_fRollingNoiseTurbulence = 32.0f;
    p.m_fRollingNoisePeriod = 0.4f;
    p.m_fRollingNoiseSpeed = 0.05f;
    p.m_fRollingBranchFieldMin = 0.5f;
    p.m_fRollingBranchLightingAdjust = 0.5f;
    p.m_fRollingBranchVerticalOffset = -0.5f;
    p.m_fRollingLeafRippleMin = 0.5f;
    p.m_fRollingLeafTumbleMin = 0.5f;
    p.m_fGustStrengthMin = 0.5f;
    p.m_fGustStrengthMax = 1.0f;
    p.m_fGustDurationMin = 1.0f;
    p.m_fGustDurationMax = 4.0f;
    p.m_fGustRiseScalar = 1.0f;
    p.m_fGustFallScalar = 1.0f;
}

SpeedTreeWind::SpeedTreeWind()
{
    // m_Settings has no initializers of its own, so it is filled here; the simulation members
    // start from theirs in the header.
    m_Settings.SetDefaults();
}

void SpeedTreeWind::CopyParams(const SpeedTreeWind& source)
{
    std::memcpy(&m_Settings, &source.m_Settings, sizeof(m_Settings));
}

void SpeedTreeWind::SetWind(const Vector4f& wind)
{
    const Vector3f n(wind.x, wind.y, wind.z);
    const float s = wind.w;
    const float directionResponse = m_Settings.m_sParams.m_fDirectionResponse;
    const float strengthResponse = m_Settings.m_sParams.m_fStrengthResponse;
    // Repeating the current target changes nothing, so a caller may ask on every update without
    // restarting a running turn.
    if (n != m_TargetDirection)
    {
        m_TargetDirection = n;
        // a is 0 for the same direction, 0.5 at a right angle and 1 for the opposite, provided
        // both vectors have unit length. The turn takes from half to all of directionResponse: at
        // 2.5 and a right angle, 1.25 + 0.625 = 1.875 seconds.
        const float a = 1.0f - (Dot(m_Direction, n) + 1.0f) * 0.5f;
        const float duration = directionResponse * a + 0.5f * directionResponse * (1.0f - a);
        m_DirectionStartTime = m_LastTime;
        m_DirectionEndTime = m_LastTime + double(duration);
        // Starting from the current direction, not the old target, lets a request arrive in
        // mid-turn without a jump.
        m_StartDirection = m_Direction;
        // Opposite directions average to zero; the blend then stays on the start direction in the
        // first half and on the target in the second.
        m_MiddleDirection = NormalizeOrZero((m_Direction + n) * 0.5f);
    }
    if (s != m_TargetStrength)
    {
        m_StrengthStartTime = m_LastTime;
        // The time grows with the size of the change: at a response of 5, a change of 0.4 takes 2
        // + 1.5 = 3.5 seconds and a change of 1 takes 5. Larger changes take longer still.
        const float a = std::fabs(s - m_Strength);
        const float duration = strengthResponse * a + 0.5f * strengthResponse * (1.0f - a);
        m_StrengthEndTime = m_LastTime + double(duration);
        m_StartStrength = m_Strength;
        m_TargetStrength = s;
    }
}

// Compares state with target, not times, so it turns true as soon as SetWind asks for something
// new, before an Advance has moved the state.
bool SpeedTreeWind::IsInTransition() const
{
    return m_TargetDirection != m_Direction || m_TargetStrength != m_Strength;
}

// The increments stay until the next Advance, so a second call before that adds them twice; the
// manager guards against this with a time stamp.
void SpeedTreeWind::AddPhaseIncrements(float phases[kWindPhaseCount]) const
{
    for (int k = 0; k < kWindPhaseCount; ++k)
        phases[k] += m_PhaseIncrements[k];
}

// Shifts the wind direction's y by m_fAnchorOffset, makes it unit length again and goes that way
// from the stored anchor point. With anchor (0, 4, 0), wind (1, 0, 0), no offset, length 3 and
// scale 1 the result is (3, 4, 0).
Vector3f SpeedTreeWind::ComputeBranchAnchor() const
{
    const SpeedTreeWindSettings& s = m_Settings;
    const Vector3f m =
        NormalizeOrZero(Vector3f(m_Direction.x, m_Direction.y + s.m_sParams.m_fAnchorOffset, m_Direction.z));
    return Vector3f(s.BranchWindAnchor0, s.BranchWindAnchor1, s.BranchWindAnchor2) +
           m * s.m_fMaxBranchLevel1Length * s.m_sParams.m_fAnchorDistanceScale;
}

// The order matters: the strength must be known before the curves are sampled, and the direction
// before the anchor is computed.
void SpeedTreeWind::Advance(double time)
{
    // -1 marks a simulation that was never advanced. Its first step counts as zero seconds, so the
    // phases do not jump by the whole clock value.
    m_Elapsed = m_LastTime == -1.0 ? 0.0 : time - m_LastTime;
    m_LastTime = time;

    // Direction: the mean of linear and smoothstep timing, through the half-way direction.
    const double f = m_DirectionStartTime == m_DirectionEndTime
                         ? 1.0
                         : Clamp01((time - m_DirectionStartTime) / (m_DirectionEndTime - m_DirectionStartTime));
    // At f = 0.25 the linear part adds 0.125 and the smoothstep part 0.078, so q is about 0.203.
    const double q = 0.5 * f + 0.5 * f * f * (3.0 - 2.0 * f);
    Vector3f direction;
    // Each half of the turn is a straight blend between two of the three directions; both halves
    // meet on the middle one at q = 0.5.
    if (q < 0.5)
    {
        const float u = float(2.0 * q);
        direction = m_StartDirection * (1.0f - u) + m_MiddleDirection * u;
    }
    else
    {
        const float u = float(2.0 * (q - 0.5));
        direction = m_MiddleDirection * (1.0f - u) + m_TargetDirection * u;
    }
    // A blend of two unit vectors can be shorter than 1, so the length is restored.
    m_Direction = NormalizeOrZero(direction);

    // Strength: a zero-length glide arrives at once, as a zero-length turn does.
    const double g = m_StrengthStartTime == m_StrengthEndTime
                         ? 1.0
                         : Clamp01((time - m_StrengthStartTime) / (m_StrengthEndTime - m_StrengthStartTime));
    // Pure smoothstep, unlike the direction's mixed timing: g = 0.25 gives about 0.156.
    const float h = float(g * g * (3.0 - 2.0 * g));
    m_Strength = (1.0f - h) * m_StartStrength + h * m_TargetStrength;
    // m_Strength may exceed 1 and GetStrength returns it unclamped; the curves end at strength 1.
    m_CombinedStrength = std::clamp(m_Strength, 0.0f, 1.0f);

    const SParams& p = m_Settings.m_sParams;
    const CurveSampler sample(m_CombinedStrength);
    for (int k = 0; k < kWindPhaseCount; ++k)
    {
        // Curve k is the rate of phase k per second: 1.5 over 0.02 seconds adds 0.03. The step is
        // kept apart from the sum so that renderers can add it to phases of their own.
        m_PhaseIncrements[k] = float(m_Elapsed * double(sample(p.m_afOscillation[k])));
        m_Phases[k] += m_PhaseIncrements[k];
    }

    const Vector3f anchor = ComputeBranchAnchor();
    const float anchorLength = Magnitude(anchor);
    const bool directional1 = m_Settings.m_abOptions[kWindOptionBranchDirectional1];
    const bool directional2 = m_Settings.m_abOptions[kWindOptionBranchDirectional2];
    const float maxLength = m_Settings.m_fMaxBranchLevel1Length;

    auto set = [this](int constant, float x, float y, float z, float w)
    {
        m_Constants[constant][0] = x;
        m_Constants[constant][1] = y;
        m_Constants[constant][2] = z;
        m_Constants[constant][3] = w;
    };
    // The manager compares this stamp to tell whether a cached block still holds these constants,
    // so a refill must count it up.
    ++m_ConstantsStamp;
    set(kWindVector, m_Direction.x, m_Direction.y, m_Direction.z, m_CombinedStrength);
    set(kWindGlobal, m_Phases[0], sample(p.m_afGlobalDistance), p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight,
        p.m_fGlobalHeightExponent);
    set(kWindBranch, m_Phases[1], sample(p.BranchLevel1.m_afDistance), m_Phases[2], sample(p.BranchLevel2.m_afDistance));
    set(kWindBranchTwitch, p.BranchLevel1.m_fTwitch, p.BranchLevel1.m_fTwitchFreqScale, p.BranchLevel2.m_fTwitch,
        p.BranchLevel2.m_fTwitchFreqScale);
    set(kWindBranchWhip, sample(p.BranchLevel1.m_afWhip), sample(p.BranchLevel2.m_afWhip), 0.0f, 0.0f);
    // Stored as a unit vector and its length: (3, 4, 0) becomes (0.6, 0.8, 0, 5). A zero anchor is
    // written as zeros to avoid a division by zero.
    if (anchorLength == 0.0f)
        set(kWindBranchAnchor, 0.0f, 0.0f, 0.0f, 0.0f);
    else
        set(kWindBranchAnchor, anchor.x / anchorLength, anchor.y / anchorLength, anchor.z / anchorLength, anchorLength);
    // With its directional flag set, a level's adherence is scaled by the branch length: 0.5 with
    // length 4 gives 2. The level 1 maximum length serves both levels.
    const float adherence1 = sample(p.BranchLevel1.m_afDirectionAdherence);
    const float adherence2 = sample(p.BranchLevel2.m_afDirectionAdherence);
    set(kWindBranchAdherences, sample(p.m_afGlobalDirectionAdherence), directional1 ? adherence1 * maxLength : adherence1,
        directional2 ? adherence2 * maxLength : adherence2, 0.0f);
    set(kWindTurbulences, p.BranchLevel1.m_fTurbulence, p.BranchLevel2.m_fTurbulence, 0.0f, 0.0f);
    set(kWindLeaf1Ripple, m_Phases[3], sample(p.LeafGroup1.m_afRippleDistance), p.LeafGroup1.m_fLeewardScalar, 0.0f);
    set(kWindLeaf1Tumble, m_Phases[4], sample(p.LeafGroup1.m_afTumbleFlip), sample(p.LeafGroup1.m_afTumbleTwist),
        sample(p.LeafGroup1.m_afTumbleDirectionAdherence));
    set(kWindLeaf1Twitch, sample(p.LeafGroup1.m_afTwitchThrow),
        TwitchSharpness(p.LeafGroup1.m_fTwitchSharpness, sample(p.m_afOscillation[5])), m_Phases[5], 0.0f);
    set(kWindLeaf2Ripple, m_Phases[6], sample(p.LeafGroup2.m_afRippleDistance), p.LeafGroup2.m_fLeewardScalar, 0.0f);
    set(kWindLeaf2Tumble, m_Phases[7], sample(p.LeafGroup2.m_afTumbleFlip), sample(p.LeafGroup2.m_afTumbleTwist),
        sample(p.LeafGroup2.m_afTumbleDirectionAdherence));
    set(kWindLeaf2Twitch, sample(p.LeafGroup2.m_afTwitchThrow),
        TwitchSharpness(p.LeafGroup2.m_fTwitchSharpness, sample(p.m_afOscillation[8])), m_Phases[8], 0.0f);
    set(kWindFrondRipple, m_Phases[9], sample(p.m_afFrondRippleDistance), p.m_fFrondRippleTile,
        p.m_fFrondRippleLightingScalar);
}
