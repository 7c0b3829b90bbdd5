/*
 * Holds one installed pair of camera callbacks and answers matrix requests through it, resetting
 * the caller's record to its defaults first, so a missing callback still leaves usable values
 * behind.
 */
#include "Runtime/MeshRendering/RenderCameraQuery.h"

namespace
{
RenderCameraQuery s_RenderCameraQuery;
}

void SetRenderCameraQuery(const RenderCameraQuery& query)
{
    s_RenderCameraQuery = query;
}

const RenderCameraQuery& GetRenderCameraQuery()
{
    return s_RenderCameraQuery;
}

bool GetCurrentRenderCameraMatrices(RenderCameraMatrices& out)
{
    out = RenderCameraMatrices();
    return s_RenderCameraQuery.currentCamera != nullptr && s_RenderCameraQuery.currentCamera(out);
}

void GetRenderCameraMatrices(Camera& camera, RenderCameraMatrices& out)
{
    out = RenderCameraMatrices();
    if (s_RenderCameraQuery.camera != nullptr)
        s_RenderCameraQuery.camera(camera, out);
}
