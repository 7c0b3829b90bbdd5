/*
 * Holds the single immediate-drawing record and resets it to its defaults when the given shader
 * owns it.
 */
#include "Runtime/ShadersAndMaterials/ImmediatePassRecord.h"

namespace
{
ImmediatePassRecord s_Record;
}

ImmediatePassRecord& GetImmediatePassRecord()
{
    return s_Record;
}

void ClearImmediatePassRecordFor(int32_t shaderInstanceID)
{
    if (s_Record.shaderInstanceID == shaderInstanceID)
        s_Record = ImmediatePassRecord{};
}
