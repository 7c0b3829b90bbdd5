#pragma once
// What the render loops call when they reach a render queue (the halo manager, projectors). It
// sits beside the culling records so that lighting, below the camera layer, can implement it; the
// render manager keeps the registered entries ordered by queue.

struct CullResults;
struct GlobalShaderState;

class RenderManagerQueueRenderable
{
public:
    virtual ~RenderManagerQueueRenderable() = default;
    // Draws into the camera being rendered, with the render loop's pass context.
    virtual void RenderQueueRenderable(CullResults& results, GlobalShaderState& passContext) = 0;
};
