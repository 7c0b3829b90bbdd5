#pragma once
// The engine's classes by ID: one line per class in registration-list order (the core list, then
// each module's list). Class IDs are part of the file format, so this table is the one place that
// fixes them. A class of the object model is a built line (ORVEX_BUILT_CLASS in the .cpp); a class of
// a module above it has a fallback line (ORVEX_PLACEHOLDER) that the module replaces at static
// initialisation (ProvideEngineClassRegistration), so it is never registered twice. The fallback is
// used only where the module is not linked (tests of the lower targets): a concrete one produces a
// minimal object of its nearest built base that answers its own class ID.

#include "Runtime/ObjectModel/Object.h"

#include <cstdint>

enum class EngineClassList : uint8_t
{
    kCore,
    kUI,
    kAnimation,
    kParticles,
    kLegacyParticles,
    kTerrain,
    kNavigation,
    kTerrainPhysics,
    kPhysics,
    kPhysics2D,
    kAudio,
    kTextRendering,
    kOcclusion,
};

struct EngineClassLine
{
    int32_t classID;
    const char* name;
    int32_t parentClassID;
    bool isAbstract;
    EngineClassList list;
    ClassRegistration registration;
    // Placeholders only: the factory (null for abstract ones) and the object size.
    ObjectFactory placeholderFactory;
    int32_t placeholderSize;
};

constexpr int kEngineClassLineCount = 172; // Object has no line: its children register it
constexpr int kEngineClassCount = 173;
constexpr int kHighestEngineClassID = 300;

// The lines in list order.
const EngineClassLine* GetEngineClassLines();
// The line of a class ID, or null.
const EngineClassLine* FindEngineClassLine(int classID);
bool IsPlaceholderClass(int classID);

// A target above the object model supplies the registration of a class whose line here is a
// placeholder (the time manager lives in the loading target). Its line then registers the class
// itself. Call before RegisterAllClasses, for example from a static object of that target.
void ProvideEngineClassRegistration(const ClassRegistration& registration);
// Hands every line of one list to RegisterClassCallbacks, in list order.
void RegisterClassList(EngineClassList list);
// The core list, then RegisterBuildModuleClasses.
void RegisterEngineClasses();
// Each module's list: UI, animation, particles, legacy particles, terrain, navigation, terrain
// physics, physics, 2D physics, audio, text rendering, occlusion.
void RegisterModuleClasses();
