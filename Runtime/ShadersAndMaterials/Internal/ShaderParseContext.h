#pragma once
// The state of one parse, shared by the scanner, the parser's actions and the parse entry: what
// would otherwise be process-wide. The parser's semantic values are plain (ShaderLabValues below);
// everything built lives here or in the tree, so nothing is lost when the parse stops early.

#include "Runtime/ShadersAndMaterials/Internal/ShaderParseValues.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ShaderErrors;
class StackAllocator;

namespace ShaderLab
{
struct ParseContext
{
    // Scanner: the flex scanner, its mode is its own; the line is counted by its rules.
    void* scanner = nullptr;
    int line = 1;
    bool scanEnded = false; // a scanner failure ended the token stream
    std::jmp_buf scanFailure;
    void* tokenValue = nullptr; // the parser's value of the token being scanned
    StackAllocator* tokenAllocator = nullptr;

    ShaderErrors* errors = nullptr;
    int rendererType = 0;
    ParserShader* shader = nullptr;

    // states[0] is the root; blocks push copies of the top and pop them.
    std::vector<ParserShaderState*> states;
    ParserProgram* programSlots[kParserProgramSlotCount] = {};

    // What the actions are building.
    bool skipSubProgram = false;
    ParserSubProgram* subProgram = nullptr; // null while a skipped variant is read
    ParserProgram* program = nullptr;
    int programSlot = -1;     // -1: an unknown type, discarded at its end
    std::string programType;
    ParserSubShader* subShader = nullptr;
    ParserGrabPass* grabPass = nullptr;
    std::vector<ParserTexStage> stages;
    ParserTexStage stage;
    std::vector<std::string> words; // attributes of a property, keyword names of a variant
    ParserTagMap tags;
    ParserProperty property;

    std::string directiveText; // the scanner's #warning and #error text

    ParseContext() = default;
    ParseContext(const ParseContext&) = delete;
    ParseContext& operator=(const ParseContext&) = delete;
    ~ParseContext();

    // A line set by #line may be the largest there is: stay there.
    void NewLine()
    {
        if (line < INT32_MAX)
            ++line;
    }
    ParserShaderState& Top() { return *states.back(); }
    void PushState();
    void PopState();
    void ClearProgramSlots();

    // Messages at the current line.
    void AddError(const std::string& message);
    void AddWarning(const std::string& message);
    // "Parse error: %s" as an error at the current line.
    void ReportParseError(const char* message);

    // Token texts live in the token allocator until an action is done with them.
    char* CopyToken(const char* text, size_t length);
    void FreeToken(char* text);

    // The parser's actions. Texts are token texts; the actions free them.
    void SetShaderName(char* name);
    void AddProperty(char* name, char* description);
    void AddTag(char* key, char* value);
    void MergeTags(ParserTagMap& into);
    void BeginSubShader();
    void EndSubShader();
    void BeginPass();
    void EndPass();
    void BeginGrabPass();
    void EndGrabPass();
    void AddUsePass(char* reference);
    void BeginProgram(char* type);
    void EndProgram();
    void BeginSubProgram(char* api);
    void EndSubProgram();
    void BindChannel(char* sourceName, int target, bool check, ChannelBindings& bindings);
    // Skipped variants (null subProgram) drop what they declare.
    ParserSubProgram* SubProgramOrNull() { return subProgram; }
};

} // namespace ShaderLab
