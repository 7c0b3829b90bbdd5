#pragma once
// Velocity over lifetime: an extra velocity per axis over the particle's normalized age, added to
// its animated velocity each step; with its closed-form update and bounds. The module transform
// and the choice of the three-axis particle loop are shared with the force module.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"

#include <cstddef>

class Matrix4x4f;
class MinMaxAABB;
class ParticleBuffer;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

// The matrix from a module's curve space into the system's simulation space: localToWorld for
// local curves in a world-space system, its affine inverse for world curves in a local system;
// false (and the identity) when both spaces agree.
bool ComputeModuleTransform(Matrix4x4f& out, bool systemInWorldSpace, bool curvesInWorldSpace,
                            const Matrix4x4f& localToWorld);

// The particle loop of three axis curves, chosen once per call.
enum class AxesLoop
{
    kScalar,    // all three constants: no draws
    kFastBlend, // all optimized and two-valued: both fast curves blended
    kFastMax,   // all optimized otherwise: the fast max curve alone
    kGeneral,   // the curves themselves
};
AxesLoop ChooseAxesLoop(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z);

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule();

    static const char* GetTypeString() { return "VelocityModule"; }
    // "enabled", "x", "y", "z", "inWorldSpace", aligned.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Adds the module velocity to the animated velocity of [from, to).
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to);
    // Every particle of the store: the displacement up to its age and its velocity now.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleBuffer& store);
    // The box of the displacements over a life of longestLifetime seconds.
    void CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float longestLifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
};

// The velocity and force modules' closed-form bounds: the box (lo, hi) per axis times scale,
// carried through the inverse of localToWorld for world-space curves.
void ModuleBoundsBox(MinMaxAABB& box, const ValueRange ranges[3], float scale, bool worldSpace,
                     const Matrix4x4f& localToWorld);
