#pragma once
// The internal calls of OrvexEngine.RenderTexture (6: the temporary pool's take and return, the
// two size getters, the colour format and the active target) and of OrvexEngine.Screen (6: the
// resolution request, width, height, dots per inch and the full-screen state).

void RegisterRenderTextureInternalCalls();
void RegisterScreenInternalCalls();
