#pragma once
// Registration of the internal calls of the scripting API's core object classes: Object,
// GameObject and Component (ObjectInternalCalls.cpp, GameObjectInternalCalls.cpp), Behaviour and
// MonoBehaviour (BehaviourInternalCalls.cpp). Each adds its names to the internal-call table; the
// player's registration list calls them once before the root domain exists.

void RegisterObjectInternalCalls();
void RegisterGameObjectInternalCalls();
void RegisterBehaviourInternalCalls();
