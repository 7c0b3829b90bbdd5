#include "Runtime/SceneLighting/ShadowCasterCulling.h"

#include "Runtime/GraphicsResources/Renderers/CullResults.h"

void ScheduleShadowCasterCullingWithOcclusion(int, const SceneCullingParameters&, CullResults&) {}

void ScheduleShadowCasterCulling(int, int, CullResults&) {}
