#include "Runtime/ShadersAndMaterials/CGProgram.h"

#include "Runtime/ObjectModel/EngineClassTable.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(CGProgram)

namespace
{
// The object model cannot see this class: this module provides the class table's line 109.
const bool s_CGProgramProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(CGProgram));
    return true;
}();
} // namespace

CGProgram::CGProgram(MemLabelIdentifier label, ObjectCreationMode mode) : TextAsset(label, mode) {}

CGProgram::~CGProgram() = default;
