/*
 * Installs implementations in a class record's own method slots, pairing each with the type
 * encoding already known for its selector so that the signature stays the same.
 */
#include "Classes/Orvex/ObjCRuntime.h"

#include "Platform/Foundation/Exception.h"

void ObjCSetKnownInstanceMethod(UIKit::ObjectClass& klass, UIKit::Selector selector,
                                UIKit::MethodImplementation implementation)
{
    const char* const m = klass.FindTypeEncoding(selector);
    if (!klass.RespondsTo(selector))
        Foundation::RaiseAssertionFailure("void ObjCSetKnownInstanceMethod(Class, SEL, IMP)", "Classes/Orvex/ObjCRuntime",
                                          9, "m");
    klass.SetOwnMethod(selector, implementation, m);
}

void ObjCCopyInstanceMethod(UIKit::ObjectClass& target, const UIKit::ObjectClass& source, UIKit::Selector selector)
{
    const UIKit::MethodImplementation implementation = source.FindMethod(selector);
    // Returning before SetOwnMethod leaves the target's existing method in place, where a null
    // implementation would replace it.
    if (!implementation)
        return;
    target.SetOwnMethod(selector, implementation, source.FindTypeEncoding(selector));
}
