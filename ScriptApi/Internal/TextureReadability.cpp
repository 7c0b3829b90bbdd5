/*
 * Turns an unreadable texture into a script exception that names it, so a caller may go on to the
 * pixels once the check returns.
 */
#include "ScriptApi/Internal/TextureReadability.h"

#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"

void RequireReadableTexture(const Texture2D& texture)
{
    if (!texture.IsReadable())
        RaiseOrvexException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
}
