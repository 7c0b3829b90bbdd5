// The grab tests make render textures on the graphics resources' recording device.
#include "Runtime/GraphicsResources/tests/RenderTextureTestSupport.cpp"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.cpp"
