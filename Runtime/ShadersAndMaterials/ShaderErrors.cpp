/*
 * Keeps build messages in an ordered set, so the comparison below settles both the order of
 * reporting and which records count as duplicates.
 */
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"

#include <tuple>

bool ShaderError::operator<(const ShaderError& other) const
{
    // keep and messageDetails take no part: a later record that differs only in those is dropped,
    // and the first one's keep flag stands.
    return std::tie(warning, file, line, platform, message) <
           std::tie(other.warning, other.file, other.line, other.platform, other.message);
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool keep)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.keep = keep;
    m_Errors.insert(std::move(error));
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
        if (!error.warning)
            return true;
    return false;
}

void ShaderErrors::ClearForParse()
{
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
        it = it->keep ? std::next(it) : m_Errors.erase(it);
}
