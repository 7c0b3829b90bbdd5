#pragma once
// CGProgram (class ID 109): a text asset carrying a shader program's source. The player loads,
// keeps and destroys them; nothing reads them.

#include "Runtime/Mono/TextAsset.h"

#include <string>

class CGProgram : public TextAsset
{
    ORVEX_OBJECT_CLASS(CGProgram, TextAsset, 109, false)
public:
    CGProgram(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CGProgram() override;

    // The declared name: nothing sets it, so it stays empty.
    const std::string& GetScriptClassName() const override { return m_ProgramName; }

private:
    // Two texts nothing in the player fills and nothing stores.
    std::string m_ProgramSource;
    std::string m_ProgramName;
};
