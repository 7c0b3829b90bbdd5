/*
 * Keeps a subshader's ordered pass list, in which each entry stands for one reference on its pass.
 * Adding a pass takes a new reference or adopts the caller's, and removal or destruction gives it
 * back. Indices are not range-checked.
 */
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include "Runtime/ShadersAndMaterials/Pass.h"

namespace ShaderLab
{
SubShader::SubShader(const SubShader& source)
    : validPassCount(int32_t(source.m_Passes.size())), tags(source.tags), lod(source.lod),
      castsShadows(source.castsShadows), shadowCasterPass(source.shadowCasterPass), m_Passes(source.m_Passes)
{
    for (Pass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AppendPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++validPassCount;
}

void SubShader::AppendSharedPass(Pass* pass)
{
    pass->AddRef();
    // AppendPass adopts a reference, so the one just added pays for the entry and the caller keeps
    // its own.
    AppendPass(pass);
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->AddRef();
    m_Passes.insert(m_Passes.begin(), pass);
    ++validPassCount;
}

void SubShader::RemovePass(int index)
{
    Pass* pass = m_Passes[size_t(index)];
    m_Passes.erase(m_Passes.begin() + index);
    pass->Release();
}

void SubShader::PreparePasses(const PropertySheet* sheet)
{
    for (Pass* pass : m_Passes)
        pass->UpdateChannelBindings(sheet);
}

int32_t SubShader::GetTag(int32_t nameID) const
{
    const auto it = tags.find(nameID);
    // -1 means the tag is absent.
    return it == tags.end() ? -1 : it->second;
}

} // namespace ShaderLab
