#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

ClientDeviceTextureCombiners* NewClientTextureCombiners(int32_t) { return nullptr; }
void DeleteClientTextureCombiners(ClientDeviceTextureCombiners*) {}
