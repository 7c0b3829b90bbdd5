#pragma once
// Method installation on the kit's class records: the shell puts plain functions into a class's
// slots at run time (rotation handlers, the layer class), as the object runtime adds or replaces
// methods. Main thread.

#include "Platform/UIKit/ObjectClass.h"

// The method must exist on the class or a superclass (assertion "m"); the implementation goes
// to the class itself under that method's type encoding, replacing the class's own one.
void ObjCSetKnownInstanceMethod(UIKit::ObjectClass& klass, UIKit::Selector selector,
                                UIKit::MethodImplementation implementation);
// The source class's implementation and type encoding of the selector, added to the target
// class or replacing its own. Nothing when the source does not respond.
void ObjCCopyInstanceMethod(UIKit::ObjectClass& target, const UIKit::ObjectClass& source, UIKit::Selector selector);
