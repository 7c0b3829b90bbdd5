#pragma once
// Tree wind: the stored parameter block of a tree model (oscillation curves, branch and leaf
// behaviour, anchors, option flags) and the simulation that glides towards each requested wind,
// integrates ten oscillation phases and fills the 15 four-float constants the tree shaders read.
// The parameter block is 1,376 bytes with no padding: it is hashed and copied as raw memory.
// Main thread only; an advance allocates nothing.

#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The ten-sample curves are read at the combined strength: sample i stands for strength i / 9.
constexpr int kSpeedTreeCurveSamples = 10;

struct SBranchWindLevel
{
    float m_afDistance[kSpeedTreeCurveSamples];
    float m_afDirectionAdherence[kSpeedTreeCurveSamples];
    float m_afWhip[kSpeedTreeCurveSamples];
    float m_fTurbulence;
    float m_fTwitch;
    float m_fTwitchFreqScale;

    static const char* GetTypeString() { return "SBranchWindLevel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SWindGroup
{
    float m_afRippleDistance[kSpeedTreeCurveSamples];
    float m_afTumbleFlip[kSpeedTreeCurveSamples];
    float m_afTumbleTwist[kSpeedTreeCurveSamples];
    float m_afTumbleDirectionAdherence[kSpeedTreeCurveSamples];
    float m_afTwitchThrow[kSpeedTreeCurveSamples];
    float m_fTwitchSharpness;
    float m_fRollMaxScale;
    float m_fRollMinScale;
    float m_fRollSpeed;
    float m_fRollSeparation;
    float m_fLeewardScalar;

    static const char* GetTypeString() { return "SWindGroup"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SParams
{
    float m_fStrengthResponse;
    float m_fDirectionResponse;
    float m_fAnchorOffset;
    float m_fAnchorDistanceScale;
    float m_afOscillation[10][kSpeedTreeCurveSamples]; // stored as "Oscillation<k>_<i>"
    float m_fGlobalHeight;
    float m_fGlobalHeightExponent;
    float m_afGlobalDistance[kSpeedTreeCurveSamples];
    float m_afGlobalDirectionAdherence[kSpeedTreeCurveSamples];
    SBranchWindLevel BranchLevel1;
    SBranchWindLevel BranchLevel2;
    SWindGroup LeafGroup1;
    SWindGroup LeafGroup2;
    float m_afFrondRippleDistance[kSpeedTreeCurveSamples];
    float m_fFrondRippleTile;
    float m_fFrondRippleLightingScalar;
    float m_fRollingNoiseSize;
    float m_fRollingNoiseTwist;
    float m_fRollingNoiseTurbulence;
    float m_fRollingNoisePeriod;
    float m_fRollingNoiseSpeed;
    float m_fRollingBranchFieldMin;
    float m_fRollingBranchLightingAdjust;
    float m_fRollingBranchVerticalOffset;
    float m_fRollingLeafRippleMin;
    float m_fRollingLeafTumbleMin;
    float m_fGustFrequency;
    float m_fGustStrengthMin;
    float m_fGustStrengthMax;
    float m_fGustDurationMin;
    float m_fGustDurationMax;
    float m_fGustRiseScalar;
    float m_fGustFallScalar;

    static const char* GetTypeString() { return "SParams"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The option flags in stored order; only the two directional-branch flags change the simulation.
enum SpeedTreeWindOption : int
{
    kWindOptionGlobalWind = 0,
    kWindOptionBranchDirectional1 = 3,
    kWindOptionBranchDirectional2 = 9,
    kWindOptionRolling = 27,
    kWindOptionCount = 28,
};

// The serialized half of SpeedTreeWind, in stored order.
struct SpeedTreeWindSettings
{
    SParams m_sParams;
    float BranchWindAnchor0;
    float BranchWindAnchor1;
    float BranchWindAnchor2;
    float m_fMaxBranchLevel1Length;
    bool m_abOptions[kWindOptionCount];

    // The defaults of a fresh asset.
    void SetDefaults();
};
static_assert(sizeof(SParams) == 333 * 4, "the parameters are 333 floats");
static_assert(sizeof(SpeedTreeWindSettings) == 1376, "the stored block is 1,376 bytes, unpadded");
static_assert(std::is_standard_layout_v<SpeedTreeWindSettings> && std::is_trivially_copyable_v<SpeedTreeWindSettings>,
              "the stored block is copied and hashed as memory");

// The shader constants in block order.
enum SpeedTreeWindConstant : int
{
    kWindVector = 0,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindConstantCount,
};
constexpr int kWindPhaseCount = 10;
// The property names of the constants, in block order ("_ST_WindVector" .. "_ST_WindFrondRipple").
const char* GetSpeedTreeWindConstantName(int constant);
// Where phase k lands in the 60-float block (its vector times 4 plus component).
int GetSpeedTreeWindPhaseSlot(int phase);

class SpeedTreeWind
{
public:
    SpeedTreeWind();

    static const char* GetTypeString() { return "SpeedTreeWind"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // A request: unit direction (x, y, z) and strength (w). Starts a turn and/or a strength glide
    // from the time of the latest advance.
    void SetWind(const Vector4f& wind);
    // Moves the state to `time` (seconds) and refills the constants.
    void Advance(double time);
    bool IsInTransition() const;
    // 15 x 4 floats in constant order.
    const float* GetShaderConstants() const { return &m_Constants[0][0]; }
    // Adds the latest advance's ten phase increments to `phases`.
    void AddPhaseIncrements(float phases[kWindPhaseCount]) const;
    // The stored parameters of `source`; the simulation state is left as it is.
    void CopyParams(const SpeedTreeWind& source);
    Vector3f ComputeBranchAnchor() const;

    const Vector3f& GetDirection() const { return m_Direction; }
    const Vector3f& GetTargetDirection() const { return m_TargetDirection; }
    float GetStrength() const { return m_Strength; }
    float GetCombinedStrength() const { return m_CombinedStrength; }
    double GetLastTime() const { return m_LastTime; }
    const float* GetPhases() const { return m_Phases; }
    // Changes whenever the constants are refilled: equal stamps of one simulation mean equal
    // constants (a copy carries its source's stamp with the constants).
    uint64_t GetConstantsStamp() const { return m_ConstantsStamp; }

    SpeedTreeWindSettings m_Settings;

private:
    float m_Strength = 0.0f;
    Vector3f m_Direction{1, 0, 0};
    double m_LastTime = -1.0;
    double m_Elapsed = 0.0;
    float m_TargetStrength = 0.0f;
    double m_StrengthStartTime = 0.0;
    double m_StrengthEndTime = 0.0;
    float m_StartStrength = 0.0f;
    Vector3f m_TargetDirection{1, 0, 0};
    Vector3f m_MiddleDirection{1, 0, 0};
    double m_DirectionStartTime = 0.0;
    double m_DirectionEndTime = 0.0;
    Vector3f m_StartDirection{1, 0, 0};
    float m_CombinedStrength = 0.0f;
    float m_PhaseIncrements[kWindPhaseCount] = {};
    float m_Phases[kWindPhaseCount] = {};
    float m_Constants[kWindConstantCount][4] = {};
    uint64_t m_ConstantsStamp = 0;
};
