/*
 * Holds the process-wide pointers through which engine code reaches the optional modules. Each
 * setter overwrites its pointer without looking at or deleting the old one, and the matching
 * getter hands back what was stored last, so the module keeps ownership and has to store null
 * before its object goes away. The pointers are independent: setting one changes no other. Only
 * pointers are copied here, so forward declarations are enough for the interface types.
 */
#include "Runtime/ObjectModel/ModuleInterfaces.h"

#include "Runtime/ObjectModel/AnimationPoseJob.h"

namespace
{
// Null is a constant initialiser, so these are set before any static object's constructor runs; a
// getter called that early returns null and not an indeterminate value.
IAnimationStateNetworkProvider* gAnimationStateNetworkProvider = nullptr;
IAnimation* gMecanimAnimation = nullptr;
SkeletonPoseJobFunction gSkeletonPoseJobFunction = nullptr;
IEnlighten* gGIModule = nullptr;
IPhysics2D* gPhysics2DModule = nullptr;
IPhysics* gPhysicsModule = nullptr;
TextRendering::ITextRendering* gTextRenderingModule = nullptr;
IRaycast* gPhysicsRaycastInterface = nullptr;
ITerrainManager* gTerrainManager = nullptr;
ITerrainPhysics* gTerrainPhysicsModule = nullptr;
IAudio* gAudioModule = nullptr;
IUmbra* gUmbraModule = nullptr;
IParticleSystem* gParticlesModule = nullptr;
} // namespace

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider()
{
    return gAnimationStateNetworkProvider;
}

void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    gAnimationStateNetworkProvider = provider;
}

IAnimation* GetMecanimAnimation()
{
    return gMecanimAnimation;
}

void SetMecanimAnimation(IAnimation* module)
{
    gMecanimAnimation = module;
}

SkeletonPoseJobFunction GetSkeletonPoseJobFunction()
{
    return gSkeletonPoseJobFunction;
}

// SkeletonPoseJobFunction is not among the types that ModuleInterfaces.h declares; it comes in
// through AnimationPoseJob.h, so this pair needs that include.
void SetSkeletonPoseJobFunction(SkeletonPoseJobFunction function)
{
    gSkeletonPoseJobFunction = function;
}

IEnlighten* GetGIModule()
{
    return gGIModule;
}

void SetGIModule(IEnlighten* module)
{
    gGIModule = module;
}

IPhysics2D* GetPhysics2DModule()
{
    return gPhysics2DModule;
}

void SetPhysics2DModule(IPhysics2D* module)
{
    gPhysics2DModule = module;
}

IPhysics* GetPhysicsModule()
{
    return gPhysicsModule;
}

void SetPhysicsModule(IPhysics* module)
{
    gPhysicsModule = module;
}

TextRendering::ITextRendering* GetTextRenderingModule()
{
    return gTextRenderingModule;
}

void SetTextRenderingModule(TextRendering::ITextRendering* module)
{
    gTextRenderingModule = module;
}

IRaycast* GetPhysicsRaycastInterface()
{
    return gPhysicsRaycastInterface;
}

void SetPhysicsRaycastInterface(IRaycast* raycast)
{
    gPhysicsRaycastInterface = raycast;
}

ITerrainManager* GetTerrainManager()
{
    return gTerrainManager;
}

void SetTerrainManager(ITerrainManager* manager)
{
    gTerrainManager = manager;
}

ITerrainPhysics* GetTerrainPhysicsModule()
{
    return gTerrainPhysicsModule;
}

void SetTerrainPhysicsModule(ITerrainPhysics* module)
{
    gTerrainPhysicsModule = module;
}

IAudio* GetAudioModule()
{
    return gAudioModule;
}

void SetAudioModule(IAudio* module)
{
    gAudioModule = module;
}

IUmbra* GetUmbraModule()
{
    return gUmbraModule;
}

void SetUmbraModule(IUmbra* module)
{
    gUmbraModule = module;
}

IParticleSystem* GetParticlesModule()
{
    return gParticlesModule;
}

void SetParticlesModule(IParticleSystem* module)
{
    gParticlesModule = module;
}
