/*
 * Holds the single call log shared by the layout probes and the function that appends to it.
 */
#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

namespace LayoutTestSupport
{
std::vector<std::string> s_Calls;

void RecordCall(Managed::StringObject* label, const char* what)
{
    s_Calls.push_back((label != nullptr ? Managed::StringToUTF8(label) : std::string("?")) + "." + what);
}
} // namespace LayoutTestSupport
