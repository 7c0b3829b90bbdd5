/*
 * Implements a few static managed methods as native functions: Base64 in both directions,
 * conversion of a boxed value or text to Int32, and setting a process environment variable.
 * Managed strings are converted to UTF-8 before being parsed or passed to the C library, and
 * results are returned as new managed objects or plain integers. Bad input raises a managed
 * exception named by namespace and class. The two RegisterManagedClass methods publish these
 * functions under their managed names.
 */
#include "Platform/ManagedRuntime/Convert.h"

#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Managed
{
StringObject* Convert::ToBase64String(Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: inArray");
    const std::string text = Base64Encode(bytes->Elements(), static_cast<size_t>(bytes->m_Length));
    return StringNew(text.c_str());
}

Array<uint8_t>* Convert::FromBase64String(StringObject* text)
{
    if (text == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    // Decoding goes to a native buffer first because the managed array needs its exact length at
    // creation. It also means that bad input raises before any array is allocated.
    std::vector<uint8_t> bytes;
    if (!Base64Decode(StringToUTF8(text), bytes))
        RaiseFromName("System", "FormatException", "The input is not a valid Base-64 string.");
    auto* array = static_cast<Array<uint8_t>*>(ArrayNew(Corlib().m_Byte, static_cast<int>(bytes.size())));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes. The result is then an array of length zero, not null.
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Dispatches on the exact class of the boxed value, and a class not tested here ends in
// InvalidCastException.
int32_t Convert::ToInt32(ObjectHeader* value)
{
    if (value == nullptr)
        return 0;
    const CorlibClasses& c = Corlib();
    const ClassRecord* klass = value->m_Class;
    // Accepts exactly the values that land in Int32 after rounding half to even. -2147483648.5
    // rounds to -2147483648 and is included, while 2147483647.5 would round to 2147483648 and is
    // excluded. NaN fails both comparisons and so counts as overflow.
    auto fits = [](double v) { return v >= -2147483648.5 && v < 2147483647.5; };
    if (klass == c.m_Int32)
        return UnboxAs<int32_t>(value);
    if (klass == c.m_Int64)
    {
        const int64_t v = UnboxAs<int64_t>(value);
        if (v < INT32_MIN || v > INT32_MAX)
            RaiseFromName("System", "OverflowException", "Value was either too large or too small for an Int32.");
        return static_cast<int32_t>(v);
    }
    if (klass == c.m_Double || klass == c.m_Single)
    {
        // A float widens to double exactly, so one range test serves both types. The rounding
        // below follows the current floating-point mode; under the default one 2.5 gives 2 and 3.5
        // gives 4.
        const double v = klass == c.m_Double ? UnboxAs<double>(value) : UnboxAs<float>(value);
        if (!fits(v))
            RaiseFromName("System", "OverflowException", "Value was either too large or too small for an Int32.");
        // the class library rounds half to even
        return static_cast<int32_t>(std::nearbyint(v));
    }
    if (klass == c.m_Boolean)
        return UnboxAs<bool>(value) ? 1 : 0;
    if (klass == c.m_String)
    {
        const std::string text = StringToUTF8(reinterpret_cast<StringObject*>(value));
        // [begin, end) narrows to the text without its surrounding spaces and tabs.
        size_t begin = 0, end = text.size();
        while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
            ++begin;
        while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        size_t digits = begin;
        if (digits < end && (text[digits] == '-' || text[digits] == '+'))
            ++digits;
        // True for empty or blank text and for a sign with nothing after it. Past this point at
        // least one character remains, so text[begin] can be read below.
        if (digits == end)
            RaiseFromName("System", "FormatException", "Input string was not in a correct format.");
        int64_t v = 0;
        for (size_t i = digits; i < end; ++i)
        {
            if (text[i] < '0' || text[i] > '9')
                RaiseFromName("System", "FormatException", "Input string was not in a correct format.");
            v = v * 10 + (text[i] - '0');
            // The limit is one above INT32_MAX because the sign is not applied yet and
            // "-2147483648" must get through. Testing after each digit keeps `v` far inside 64
            // bits however long the text is.
            if (v > int64_t(INT32_MAX) + 1)
                RaiseFromName("System", "OverflowException", "Value was either too large or too small for an Int32.");
        }
        if (text[begin] == '-')
            v = -v;
        // Catches the one magnitude the loop lets through without a minus: "2147483648" raises
        // here, while "-2147483648" has been negated and passes.
        if (v > INT32_MAX)
            RaiseFromName("System", "OverflowException", "Value was either too large or too small for an Int32.");
        return static_cast<int32_t>(v);
    }
    RaiseFromName("System", "InvalidCastException", "Specified cast is not valid.");
}

// Sealed together with abstract is how a static class is described in metadata: it can be neither
// derived from nor instantiated.
void Convert::RegisterManagedClass()
{
    ClassBuilder<Convert>("mscorlib.dll", "System", "Convert", nullptr, kTypeAttrPublic | kTypeAttrSealed | kTypeAttrAbstract)
        .Method<&Convert::ToBase64String>("ToBase64String")
        .Method<&Convert::FromBase64String>("FromBase64String")
        .Method<&Convert::ToInt32>("ToInt32")
        .Done();
}

void Environment::SetEnvironmentVariable(StringObject* variable, StringObject* value)
{
    if (variable == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: variable");
    const std::string name = StringToUTF8(variable);
    // '=' separates name from value in the environment block, and an embedded NUL would cut the
    // name short once it is passed as a C string.
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
        RaiseFromName("System", "ArgumentException", "Environment variable name is not valid.");
    const std::string text = value != nullptr ? StringToUTF8(value) : std::string();
    // A null value became empty text above, so null and empty both remove the variable. Otherwise
    // the final 1 makes setenv replace an existing value; setenv copies both strings, so these
    // locals may go away afterwards.
    if (text.empty())
        ::unsetenv(name.c_str());
    else
        ::setenv(name.c_str(), text.c_str(), 1);
}

void Environment::RegisterManagedClass()
{
    ClassBuilder<Environment>("mscorlib.dll", "System", "Environment", nullptr, kTypeAttrPublic | kTypeAttrSealed | kTypeAttrAbstract)
        .Method<&Environment::SetEnvironmentVariable>("SetEnvironmentVariable")
        .Done();
}
} // namespace Managed
