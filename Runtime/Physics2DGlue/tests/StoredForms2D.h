#pragma once
// Reads an older stored layout into a component through the converting reader, as loading
// stored data of another form does.

#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <cstdint>
#include <vector>

template <class Layout, class T> void SafeReadStoredForm(Layout& old, T& object)
{ SafeReadTest::ReadOlderLayoutInto(old, object); }
