// Libraries from shading-language text. The layer does not compile: it checks the text's shape,
// finds the entry functions and reads what the validation list needs of their declarations (the
// attributes of the stage input, the [[buffer(0)]] struct's size, the bound resources).

#include "Platform/Metal/Device.h"

#include "Platform/Metal/Internal/Objects.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace Metal
{
using namespace Internal;

namespace
{
struct Token
{
    std::string text;
    int line = 0;
};

// The text with comments blanked (line breaks kept, so line numbers stay).
std::string WithoutComments(const std::string& source)
{
    // Characters are overwritten and none removed, so the result has the source's length and
    // tokens on either side of a comment stay apart.
    std::string out = source;
    size_t i = 0;
    while (i < out.size())
    {
        const char c = out[i];
        // Quoted text is stepped over, so "//" inside it does not start a comment. A backslash
        // skips the next character, and the line's end also ends an unclosed quote.
        if (c == '"' || c == '\'')
        {
            for (++i; i < out.size() && out[i] != c && out[i] != '\n'; ++i)
                if (out[i] == '\\')
                    ++i;
            ++i;
        }
        else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/')
        {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        }
        else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*')
        {
            out[i] = out[i + 1] = ' ';
            for (i += 2; i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/'); ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
            if (i < out.size())
                out[i] = out[i + 1] = ' ';
            i += 2;
        }
        else
            ++i;
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The start may equal the size: text ending in a line break gives a last empty line, and empty
    // text gives one empty line.
    while (start <= text.size())
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string Trimmed(const std::string& text)
{
    // The carriage return is included so that lines ending in CR LF compare like plain ones.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Checks the preprocessor lines, blanks them, and answers the problem found (empty when none).
std::string CheckDirectives(std::vector<std::string>& lines)
{
    bool includesStandardLibrary = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string line = Trimmed(lines[i]);
        if (line.empty() || line[0] != '#')
            continue;
        // Trimmed again after the hash, so "# include" reads the same as "#include".
        const std::string directive = Trimmed(line.substr(1));
        // The character after the word must not be a letter or digit, so a longer word starting
        // with "error" does not match. Conditionals are not evaluated here.
        if (directive.compare(0, 5, "error") == 0 && (directive.size() == 5 || !std::isalnum(static_cast<unsigned char>(directive[5]))))
            return Format("line %zu: error: %s", i + 1, Trimmed(directive.substr(5)).c_str());
        if (directive.compare(0, 7, "include") == 0 && Trimmed(directive.substr(7)) == "<metal_stdlib>")
            includesStandardLibrary = true;
        // Blanked at the same length, so brackets and words of a directive line reach neither
        // CheckBrackets nor Tokenise, and the line count holds.
        lines[i].assign(lines[i].size(), ' ');
    }
    if (!includesStandardLibrary)
        return "line 1: error: the source does not include <metal_stdlib>";
    return std::string();
}

std::string CheckBrackets(const std::vector<std::string>& lines)
{
    struct Open
    {
        char bracket;
        size_t line;
    };
    // A stack of the brackets still open, with 1-based line numbers for the messages. It spans
    // lines, while quoted text is skipped within one line.
    std::vector<Open> open;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        for (size_t j = 0; j < line.size(); ++j)
        {
            const char c = line[j];
            if (c == '"' || c == '\'')
            {
                for (++j; j < line.size() && line[j] != c; ++j)
                    if (line[j] == '\\')
                        ++j;
                continue;
            }
            if (c == '(' || c == '[' || c == '{')
                open.push_back(Open{c, i + 1});
            else if (c == ')' || c == ']' || c == '}')
            {
                // The closing bracket must match the most recent opening one: in "(]" the stack's
                // top is '(' where '[' is expected, so the second character is reported.
                const char expected = c == ')' ? '(' : c == ']' ? '[' : '{';
                if (open.empty() || open.back().bracket != expected)
                    return Format("line %zu: error: unbalanced '%c'", i + 1, c);
                open.pop_back();
            }
        }
    }
    if (!open.empty())
        return Format("line %zu: error: '%c' is never closed", open.back().line, open.back().bracket);
    return std::string();
}

// Makes a token of each word, each number and each other non-space character. "[[" thus arrives as
// two "[" tokens, which ReadAttribute relies on, and "1.5f" stays whole.
std::vector<Token> Tokenise(const std::vector<std::string>& lines)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        size_t j = 0;
        while (j < line.size())
        {
            const unsigned char c = static_cast<unsigned char>(line[j]);
            if (std::isspace(c))
            {
                ++j;
                continue;
            }
            size_t end = j + 1;
            if (std::isalpha(c) || c == '_')
                while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
                    ++end;
            else if (std::isdigit(c))
                while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '.'))
                    ++end;
            tokens.push_back(Token{line.substr(j, end - j), static_cast<int>(i + 1)});
            j = end;
        }
    }
    return tokens;
}

// The default, size 0 and alignment 1, stands for an unknown type: adding it to a struct moves
// nothing.
struct Layout
{
    size_t size = 0;
    size_t alignment = 1;
};

// Attribute indices are sorted once the struct has been read.
struct StructInfo
{
    Layout layout;
    std::vector<uint32_t> attributes;
};

// Words that may stand before a type name; the readers of members and parameters skip them to find
// the type.
bool IsQualifier(const std::string& word)
{
    static const char* const kQualifiers[] = {"const", "constant", "device", "thread", "threadgroup", "volatile"};
    for (const char* qualifier : kQualifiers)
        if (word == qualifier)
            return true;
    return false;
}

// Size and alignment of a scalar, vector or matrix type name, or of a struct already read.
Layout TypeLayout(const std::string& type, const std::map<std::string, StructInfo>& structs)
{
    // Structs win over built-in names. A nested struct has a layout here only if it was read
    // before the one that contains it.
    auto found = structs.find(type);
    if (found != structs.end())
        return found->second.layout;
    static const std::pair<const char*, size_t> kScalars[] = {
        {"uchar", 1}, {"ushort", 2}, {"uint", 4}, {"char", 1}, {"short", 2},
        {"int", 4},   {"float", 4},  {"half", 2}, {"bool", 1},
    };
    std::string name = type;
    const bool packed = name.compare(0, 7, "packed_") == 0;
    if (packed)
        name = name.substr(7);
    // A scalar name must be the prefix and the rest must be a known shape: nothing, a digit from 2
    // to 4, or two such digits around an 'x'. Another ending falls through to the unknown layout.
    for (const auto& [scalar, bytes] : kScalars)
    {
        const size_t length = std::strlen(scalar);
        if (name.compare(0, length, scalar) != 0)
            continue;
        const std::string shape = name.substr(length);
        // A copy: clang before 16 cannot capture a structured binding (the fuzz build's compiler).
        const size_t scalarBytes = bytes;
        auto vector = [&](size_t n) -> Layout
        {
            if (packed)
                return Layout{n * scalarBytes, scalarBytes};
            // A three-element vector takes the room of four: float3 has size and alignment 16,
            // while packed_float3 has size 12 and alignment 4.
            const size_t slots = n == 3 ? 4 : n;
            return Layout{slots * scalarBytes, slots * scalarBytes};
        };
        if (shape.empty())
            return Layout{bytes, bytes};
        if (shape.size() == 1 && shape[0] >= '2' && shape[0] <= '4')
            return vector(static_cast<size_t>(shape[0] - '0'));
        if (shape.size() == 3 && shape[1] == 'x' && shape[0] >= '2' && shape[0] <= '4' && shape[2] >= '2' && shape[2] <= '4')
        {
            // The first digit counts columns and the second their length: float4x3 is four float3
            // columns of 16 bytes, so 64 bytes aligned to 16.
            const Layout column = vector(static_cast<size_t>(shape[2] - '0'));
            return Layout{column.size * static_cast<size_t>(shape[0] - '0'), column.alignment};
        }
    }
    return Layout{};
}

// A [[name(n)]] attribute starting at tokens[i] ("[" "["); moves i past it.
bool ReadAttribute(const std::vector<Token>& tokens, size_t& i, size_t end, std::string& name, long& value)
{
    // On false, i has not moved, and name and value are untouched.
    if (i + 1 >= end || tokens[i].text != "[" || tokens[i + 1].text != "[")
        return false;
    i += 2;
    name = i < end ? tokens[i].text : std::string();
    // Stays -1 for an attribute without an argument, such as [[stage_in]]; callers test for value
    // >= 0 where they need an index.
    value = -1;
    ++i;
    if (i + 2 < end && tokens[i].text == "(")
    {
        value = std::strtol(tokens[i + 1].text.c_str(), nullptr, 10);
        i += 3;
    }
    // Skips whatever is left of the attribute. For "[[buffer(1)]]" starting at token 0, the name
    // is token 2, the value token 4, and i ends at 8, just past the second "]".
    while (i < end && tokens[i].text != "]")
        ++i;
    i += 2; // "]" "]"
    return true;
}

// Reads structs and entry functions in one pass over the tokens, then fills in what a function
// needs from the structs. It expects text whose brackets CheckBrackets has found balanced.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : m_Tokens(std::move(tokens)) {}

    // Moves the result out of the parser, so it is meant to be called once.
    std::vector<FunctionInfo> Run()
    {
        // Declarations count at depth 0 alone. ReadFunction stops before the body, whose braces
        // then raise the depth here, so words inside a body are passed over.
        int depth = 0;
        size_t i = 0;
        while (i < m_Tokens.size())
        {
            const std::string& text = m_Tokens[i].text;
            if (text == "{")
                ++depth;
            else if (text == "}")
                --depth;
            else if (depth == 0 && text == "struct" && i + 2 < m_Tokens.size() && m_Tokens[i + 2].text == "{")
            {
                i = ReadStruct(i + 1);
                continue;
            }
            else if (depth == 0 && (text == "vertex" || text == "fragment"))
            {
                i = ReadFunction(i);
                continue;
            }
            ++i;
        }
        // Done after the pass, when the structs' layouts and attributes have been collected.
        for (FunctionInfo& function : m_Functions)
            Resolve(function);
        return std::move(m_Functions);
    }

private:
    // Reads "Name { members };" from the name; answers the index after the closing brace.
    size_t ReadStruct(size_t i)
    {
        const std::string name = m_Tokens[i].text;
        StructInfo info;
        // Steps over the name and the opening brace. Tokens then gather until a semicolon hands
        // them to ReadMember as one member.
        i += 2;
        std::vector<size_t> member;
        size_t offset = 0;
        while (i < m_Tokens.size() && m_Tokens[i].text != "}")
        {
            if (m_Tokens[i].text != ";")
            {
                member.push_back(i++);
                continue;
            }
            ReadMember(member, info, offset);
            member.clear();
            ++i;
        }
        // The size is rounded up to the largest member alignment, so array elements stay aligned.
        // A float3 followed by a float ends at offset 20, and alignment 16 makes that 32.
        info.layout.size = (offset + info.layout.alignment - 1) / info.layout.alignment * info.layout.alignment;
        std::sort(info.attributes.begin(), info.attributes.end());
        m_Structs[name] = info;
        return i + 1;
    }

    // Adds one member's size to the running offset and collects its attribute index. The member's
    // tokens come as indices into m_Tokens, without the semicolon.
    void ReadMember(const std::vector<size_t>& member, StructInfo& info, size_t& offset)
    {
        std::string type;
        size_t count = 1;
        for (size_t k = 0; k < member.size(); ++k)
        {
            const std::string& text = m_Tokens[member[k]].text;
            // Two opening brackets in a row start an attribute, while a single one starts an array
            // bound, so this test must come first.
            if (text == "[" && k + 1 < member.size() && m_Tokens[member[k + 1]].text == "[")
            {
                size_t at = member[k];
                std::string name;
                long value;
                ReadAttribute(m_Tokens, at, member.back() + 1, name, value);
                if (name == "attribute" && value >= 0)
                    info.attributes.push_back(static_cast<uint32_t>(value));
                // Moves k past the attribute's tokens. The decrement after it offsets the loop's
                // own increment, which would skip the token that follows.
                while (k < member.size() && member[k] < at)
                    ++k;
                --k;
            }
            else if (text == "[" && k + 1 < member.size())
                count *= static_cast<size_t>(std::max(1l, std::strtol(m_Tokens[member[k + 1]].text.c_str(), nullptr, 10)));
            else if (type.empty() && !IsQualifier(text) && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
                type = text;
        }
        if (type.empty())
            return;
        const Layout layout = TypeLayout(type, m_Structs);
        // Aligns the offset first, then adds the member: a float4 after a float moves from 4 to 16
        // and ends at 32.
        offset = (offset + layout.alignment - 1) / layout.alignment * layout.alignment + layout.size * count;
        info.layout.alignment = std::max(info.layout.alignment, layout.alignment);
    }

    // Reads "vertex|fragment Type name(parameters)"; answers the index after the parameters.
    size_t ReadFunction(size_t i)
    {
        FunctionInfo function;
        function.type = m_Tokens[i].text == "vertex" ? FunctionType::Vertex : FunctionType::Fragment;
        size_t open = i + 1;
        // A semicolon or brace before any parenthesis means that the keyword does not begin a
        // function.
        while (open < m_Tokens.size() && m_Tokens[open].text != "(" && m_Tokens[open].text != ";" &&
               m_Tokens[open].text != "{")
            ++open;
        // At least a return type and a name must stand between the keyword and the parenthesis. If
        // not, Run goes on from the token after the keyword.
        if (open >= m_Tokens.size() || m_Tokens[open].text != "(" || open < i + 3)
            return i + 1;
        // Set before the parameters are read, since ReadParameter files the stage input type under
        // this name.
        function.name = m_Tokens[open - 1].text;
        size_t close = open + 1;
        int parens = 1;
        std::vector<size_t> parameter;
        // Two counters: parens finds the parenthesis that ends the list, and nesting covers "(",
        // "[" and "<", so the comma in "texture2d<float, access::read>" does not split a
        // parameter.
        int nesting = 0;
        for (; close < m_Tokens.size(); ++close)
        {
            const std::string& text = m_Tokens[close].text;
            if (text == "(" || text == "[" || text == "<")
                ++nesting;
            if (text == "(")
                ++parens;
            // Tested before the counters go down. In "[[buffer(0)]]" the inner ")" arrives with
            // parens at 2 and so does not end the list.
            if ((text == ")" && parens == 1) || (text == "," && nesting == 0))
            {
                ReadParameter(parameter, function);
                parameter.clear();
                if (text == ")")
                    break;
                continue;
            }
            if (text == ")")
                --parens;
            if (text == ")" || text == "]" || text == ">")
                --nesting;
            parameter.push_back(close);
        }
        // The first declaration of a name is kept, so a prototype followed by its definition
        // counts as one function.
        const bool known = std::any_of(m_Functions.begin(), m_Functions.end(),
                                       [&](const FunctionInfo& other) { return other.name == function.name; });
        if (!known)
            m_Functions.push_back(function);
        return close + 1;
    }

    // Records the parameter's binding by its first attribute. In "constant Uniforms& u
    // [[buffer(0)]]" the type is Uniforms, the first word that is not a qualifier, and it becomes
    // the constant block type because the index is 0.
    void ReadParameter(const std::vector<size_t>& parameter, FunctionInfo& function)
    {
        std::string type;
        for (size_t k = 0; k < parameter.size(); ++k)
        {
            const std::string& text = m_Tokens[parameter[k]].text;
            if (text == "[" && k + 1 < parameter.size() && m_Tokens[parameter[k + 1]].text == "[")
            {
                size_t at = parameter[k];
                std::string name;
                long value;
                ReadAttribute(m_Tokens, at, parameter.back() + 1, name, value);
                if (name == "stage_in")
                    m_StageInputs[function.name] = type;
                else if (name == "buffer" && value >= 0)
                {
                    function.buffers.push_back(static_cast<uint32_t>(value));
                    if (value == 0)
                        function.constantBlockType = type;
                }
                else if (name == "texture" && value >= 0)
                    function.textures.push_back(static_cast<uint32_t>(value));
                else if (name == "sampler" && value >= 0)
                    function.samplers.push_back(static_cast<uint32_t>(value));
                // Whatever follows the first attribute is ignored, and attributes other than those
                // four record nothing.
                break;
            }
            if (type.empty() && !IsQualifier(text) && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
                type = text;
        }
    }

    void Resolve(FunctionInfo& function)
    {
        auto input = m_StageInputs.find(function.name);
        // Vertex functions alone get attributes. They stay empty if the stage input's type is not
        // a struct that was read.
        if (function.type == FunctionType::Vertex && input != m_StageInputs.end())
        {
            auto found = m_Structs.find(input->second);
            if (found != m_Structs.end())
                function.attributes = found->second.attributes;
        }
        // A type with no known layout gives size 0.
        if (!function.constantBlockType.empty())
            function.constantBlockSize = TypeLayout(function.constantBlockType, m_Structs).size;
        // Sorted, so the lists do not depend on the order of the parameters.
        std::sort(function.buffers.begin(), function.buffers.end());
        std::sort(function.textures.begin(), function.textures.end());
        std::sort(function.samplers.begin(), function.samplers.end());
    }

    std::vector<Token> m_Tokens;
    std::map<std::string, StructInfo> m_Structs;
    std::map<std::string, std::string> m_StageInputs; // function name -> its stage input type
    std::vector<FunctionInfo> m_Functions;
};
} // namespace

Library* NewLibraryWithSource(Device* device, const char* source, Error** error)
{
    // Cleared before the other exits, so a caller can test it after success and does not read a
    // stale pointer. A null device returns null with no error set.
    if (error != nullptr)
        *error = nullptr;
    if (device == nullptr)
        return nullptr;
    if (source == nullptr)
    {
        SetError(error, "Compilation failed", "no source");
        return nullptr;
    }
    std::vector<std::string> lines = SplitLines(WithoutComments(source));
    std::string problem = CheckDirectives(lines);
    if (problem.empty())
        problem = CheckBrackets(lines);
    if (!problem.empty())
    {
        SetError(error, "Compilation failed", problem);
        return nullptr;
    }
    LibraryImpl* library = new LibraryImpl;
    // Keeps the text as it was given, comments and directives included, for GetSource. A source
    // without entry functions still makes a library.
    library->source = source;
    library->functions = Parser(Tokenise(lines)).Run();
    return library;
}

Function* NewFunction(Library* library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    // Names are compared exactly. The new function holds its own copy of the info, so it does not
    // point into the library's list.
    for (const FunctionInfo& info : static_cast<LibraryImpl*>(library)->functions)
        if (info.name == name)
        {
            FunctionImpl* function = new FunctionImpl;
            function->info = info;
            return function;
        }
    return nullptr;
}

int GetFunctionCount(const Library* library)
{
    return library != nullptr ? static_cast<int>(static_cast<const LibraryImpl*>(library)->functions.size()) : 0;
}

const char* GetFunctionName(const Library* library, int index)
{
    // Functions are numbered in the order of their first declaration. The pointer belongs to the
    // library and is valid while the library lives.
    if (library == nullptr || index < 0 || index >= GetFunctionCount(library))
        return nullptr;
    return static_cast<const LibraryImpl*>(library)->functions[static_cast<size_t>(index)].name.c_str();
}

const char* GetSource(const Library* library)
{
    return library != nullptr ? static_cast<const LibraryImpl*>(library)->source.c_str() : nullptr;
}

FunctionType GetFunctionType(const Function* function)
{
    return function != nullptr ? static_cast<const FunctionImpl*>(function)->info.type : FunctionType::None;
}

const char* GetName(const Function* function)
{
    return function != nullptr ? static_cast<const FunctionImpl*>(function)->info.name.c_str() : nullptr;
}

const FunctionInfo* GetFunctionInfo(const Function* function)
{
    // Points into the function object, so it must not be used after the function is gone.
    return function != nullptr ? &static_cast<const FunctionImpl*>(function)->info : nullptr;
}
} // namespace Metal
