#pragma once
// One slot per optional engine module. A module stores the object that implements its interface
// when it initialises and null when it shuts down; every user reads the slot and skips its call
// (or takes a fallback) while it is null. The interface types belong to their modules. Slots are
// written on the main thread during start-up and shutdown only, so they take no lock.
// The engine's one random generator state is GetGlobalRandomState (PlatformServices/Math/Random.h).

class IAnimationStateNetworkProvider;
class IAnimation; // Runtime/ObjectModel/AnimationModuleInterface.h
class IEnlighten; // Runtime/ObjectModel/EnlightenModuleInterface.h
class IPhysics2D; // Runtime/ObjectModel/Physics2DModuleInterface.h
class IPhysics;
namespace TextRendering
{
class ITextRendering;
}
class IRaycast;
class ITerrainManager; // Runtime/ObjectModel/TerrainModuleInterface.h
class ITerrainPhysics;
class IAudio; // Runtime/ObjectModel/AudioModuleInterface.h
class IUmbra; // Runtime/ObjectModel/UmbraModuleInterface.h
class IParticleSystem; // Runtime/ObjectModel/ParticlesModuleInterface.h

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IAnimation* GetMecanimAnimation();
void SetMecanimAnimation(IAnimation* module);
IEnlighten* GetGIModule();
void SetGIModule(IEnlighten* module);
IPhysics2D* GetPhysics2DModule();
void SetPhysics2DModule(IPhysics2D* module);
IPhysics* GetPhysicsModule();
void SetPhysicsModule(IPhysics* module);
TextRendering::ITextRendering* GetTextRenderingModule();
void SetTextRenderingModule(TextRendering::ITextRendering* module);
IRaycast* GetPhysicsRaycastInterface();
void SetPhysicsRaycastInterface(IRaycast* raycast);
ITerrainManager* GetTerrainManager();
void SetTerrainManager(ITerrainManager* manager);
ITerrainPhysics* GetTerrainPhysicsModule();
void SetTerrainPhysicsModule(ITerrainPhysics* module);
IAudio* GetAudioModule();
void SetAudioModule(IAudio* module);
IUmbra* GetUmbraModule();
void SetUmbraModule(IUmbra* module);
IParticleSystem* GetParticlesModule();
void SetParticlesModule(IParticleSystem* module);
