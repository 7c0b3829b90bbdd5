// Hands the font code the device's font folders and its table of known font files.
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/SystemFontNameTable.h"
#include "Runtime/TextAndCanvas/FontSystemFonts.h"

namespace
{
const bool s_FontSystemSourceInstalled = []
{
    SystemFontSource source;
    source.folders = &GetSystemFontFolders;
    source.createTable = &CreateSystemFontNameTable;
    source.destroyTable = &DestroySystemFontNameTable;
    source.lookUpFace = &LookUpSystemFontFace;
    SetSystemFontSource(source);
    return true;
}();
} // namespace
