#pragma once
// cCanvasProbe: the first scene's canvas probe on "Boot Panel". At Start it hands its
// CanvasRenderer two quads with the default UI material: a dark bar 60 pixels high across the
// bottom of the screen and a lighter square in the bar's left half, so the screenshot shows the
// canvas drawn over the 3D scene. Sizes are in pixels whatever the canvas's scale factor.

#include "ScriptApi/EngineObjects.h"

struct cCanvasProbe : OrvexEngine::MonoBehaviour
{
    void Start();

    static void RegisterManagedClass();
};
