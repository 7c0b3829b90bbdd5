#include "Runtime/SceneLighting/LightManagers.h"

namespace
{
HaloManager* s_HaloManager = nullptr;
FlareManager* s_FlareManager = nullptr;
} // namespace

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}

FlareManager* GetFlareManager()
{
    return s_FlareManager;
}

void SetHaloManager(HaloManager* manager)
{
    s_HaloManager = manager;
}

void SetFlareManager(FlareManager* manager)
{
    s_FlareManager = manager;
}
