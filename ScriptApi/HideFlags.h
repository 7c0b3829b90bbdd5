#pragma once
// OrvexEngine.HideFlags: how an object shows in tools and whether it is saved or unloaded.

#include <cstdint>

namespace OrvexEngine
{
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontUnloadUnusedAsset = 16,
    DontSaveInBuild = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

void RegisterManagedClass(HideFlags*);
} // namespace OrvexEngine
