/*
 * Holds the two installed managers as plain file-level pointers: the setters overwrite them
 * without deleting the old one, and the getters hand them back as they are.
 */
#include "Runtime/SceneLighting/LightManagers.h"

namespace
{
IHaloManager* s_HaloManager = nullptr;
IFlareManager* s_FlareManager = nullptr;
} // namespace

IHaloManager* GetHaloManagerInterface()
{
    return s_HaloManager;
}

IFlareManager* GetFlareManagerInterface()
{
    return s_FlareManager;
}

void SetHaloManagerInterface(IHaloManager* manager)
{
    s_HaloManager = manager;
}

void SetFlareManagerInterface(IFlareManager* manager)
{
    s_FlareManager = manager;
}
