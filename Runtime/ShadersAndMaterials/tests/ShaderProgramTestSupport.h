#pragma once
// What the program and run-time shader tests share: keyword sets by name and a holder that
// releases a program's creation reference when the test is done with it.

#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

#include <initializer_list>

inline ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(ShaderKeyword::Create(name));
    return set;
}

struct ProgramRef
{
    ShaderLab::Program* program;
    explicit ProgramRef(ShaderLab::Program* p) : program(p) {}
    ProgramRef(const ProgramRef&) = delete;
    ProgramRef& operator=(const ProgramRef&) = delete;
    ~ProgramRef()
    {
        if (program)
            program->Release();
    }
    ShaderLab::Program* operator->() const { return program; }
};
