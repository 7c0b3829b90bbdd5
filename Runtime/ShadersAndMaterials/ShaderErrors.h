#pragma once
// The messages of a shader build: an ordered set without duplicates that the caller keeps
// across builds. Errors sort before warnings, then by file, line, platform and text.

#include <cstdint>
#include <set>
#include <string>

struct ShaderError
{
    std::string message;
    std::string messageDetails;
    std::string file;
    int32_t platform = -1;
    int32_t line = 0;
    bool warning = false;
    // Survives ClearForParse.
    bool keep = false;

    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    using ErrorSet = std::set<ShaderError>;

    // A record equal to one already held (same warning flag, file, line, platform and text) is dropped.
    void AddShaderError(const std::string& message, int line, bool warning, bool keep = false);
    // True when any record is an error (not a warning).
    bool HasErrors() const;
    bool HasErrorsOrWarnings() const { return !m_Errors.empty(); }
    // Erases every record whose keep flag is clear.
    void ClearForParse();
    void Clear() { m_Errors.clear(); }

    const ErrorSet& GetErrors() const { return m_Errors; }
    size_t Size() const { return m_Errors.size(); }

private:
    ErrorSet m_Errors;
};
