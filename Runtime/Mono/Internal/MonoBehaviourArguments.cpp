/*
 * Turns one managed argument into the pointer a method call takes, chosen by the parameter's type
 * code. An unboxed value gives the address of its data in the argument object, a converted number
 * the address of a member of the slot, and a reference the object itself. The slot therefore has
 * to stay in place until the call is over, since a copy would still point into the first one, and
 * the argument has to stay alive as long.
 */
#include "Runtime/Mono/Internal/MonoBehaviourArguments.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cmath>
#include <limits>

namespace
{
// Element type codes of the runtime's type records.
constexpr int kTypeBoolean = 2;
constexpr int kTypeInt32 = 8;
constexpr int kTypeFloat32 = 12;
constexpr int kTypeFloat64 = 13;
constexpr int kTypeString = 14;
constexpr int kTypeValueType = 17;
constexpr int kTypeClass = 18;
constexpr int kTypeObject = 28;
} // namespace

int32_t ClampedFloatToInt32(double value)
{
    // A plain cast is undefined outside the int32 range: clamp first, and NaN counts as 0.
    if (std::isnan(value))
        return 0;
    // A double holds both int32 limits exactly, so the comparisons lose nothing: 3e9 gives
    // 2147483647, while -2.7 passes both tests and the cast makes it -2.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

bool ConvertArgumentForParameter(ScriptingTypePtr parameterType, ScriptingObjectPtr argument,
                                 MonoBehaviourArgumentSlot& slot)
{
    if (parameterType == nullptr || argument == nullptr)
        return false;
    const int code = ScriptingTypeGetTypeCode(parameterType);
    ScriptingClassPtr parameterClass = ScriptingClassFromType(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    const Managed::CorlibClasses& corlib = Managed::Corlib();

    if (code >= kTypeBoolean && code <= kTypeFloat64)
    {
        // An equal class needs no conversion. For the codes that the switch below does not name,
        // this is the only way to succeed.
        if (argumentClass == parameterClass)
        {
            slot.pointer = ScriptingUnbox(argument);
            return true;
        }
        const bool fromInt = argumentClass == corlib.m_Int32;
        const bool fromFloat = argumentClass == corlib.m_Single;
        const bool fromDouble = argumentClass == corlib.m_Double;
        double value = 0.0;
        if (fromInt)
            value = double(*static_cast<int32_t*>(ScriptingUnbox(argument)));
        else if (fromFloat)
            value = double(*static_cast<float*>(ScriptingUnbox(argument)));
        else if (fromDouble)
            value = *static_cast<double*>(ScriptingUnbox(argument));
        switch (code)
        {
        case kTypeFloat32:
            // Refuses an argument of any other class, whose `value` is still the initial 0.0 and
            // would be passed as a real zero. Large integers round here: 16777217 arrives as
            // 16777216.
            if (!fromInt && !fromDouble)
                return false;
            slot.floatValue = float(value);
            slot.pointer = &slot.floatValue;
            return true;
        case kTypeInt32:
            if (!fromFloat && !fromDouble)
                return false;
            slot.int32Value = ClampedFloatToInt32(value);
            slot.pointer = &slot.int32Value;
            return true;
        case kTypeFloat64:
            if (!fromInt && !fromFloat)
                return false;
            slot.doubleValue = value;
            slot.pointer = &slot.doubleValue;
            return true;
        default:
            return false;
        }
    }
    switch (code)
    {
    case kTypeString:
        if (argumentClass != corlib.m_String)
            return false;
        slot.pointer = argument;
        return true;
    case kTypeValueType:
        // The callee reads the bytes by the parameter's layout, so only the very same class will
        // do.
        if (argumentClass != parameterClass)
            return false;
        slot.pointer = ScriptingUnbox(argument);
        return true;
    case kTypeClass:
        if (parameterClass == nullptr || !ScriptingClassIsSubclassOf(argumentClass, parameterClass))
            return false;
        slot.pointer = argument;
        return true;
    case kTypeObject:
        // Any reference fits, so there is no class test; a boxed number stays boxed.
        slot.pointer = argument;
        return true;
    default:
        return false;
    }
}
