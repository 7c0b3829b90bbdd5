/*
 * Moves the device's view, world and projection matrices on and off three stacks held in one
 * shared object, so that they stay equally deep.
 */
#include "Runtime/GraphicsDevice/GLMatrixState.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"

namespace
{
// A namespace-scope object: its constructors reset all three stacks before main.
GLMatrixState g_GLMatrixState;
} // namespace

void GLMatrixState::Reset()
{
    world.Reset();
    view.Reset();
    projection.Reset();
}

GLMatrixState& GetGLMatrixState()
{
    return g_GLMatrixState;
}

void GLPushMatrix(GfxDevice& device)
{
    GLMatrixState& state = g_GLMatrixState;
    state.view.Push(device.GetViewMatrix());
    state.world.Push(device.GetWorldMatrix());
    state.projection.Push(device.GetProjectionMatrix());
}

void GLPopMatrix(GfxDevice& device)
{
    GLMatrixState& state = g_GLMatrixState;
    // All three stacks are popped before the device is touched; the tops set below are those left
    // after the pop.
    state.world.Pop();
    state.view.Pop();
    state.projection.Pop();
    device.SetViewMatrix(state.view.GetTop());
    device.SetWorldMatrix(state.world.GetTop());
    device.SetProjectionMatrix(state.projection.GetTop());
}
