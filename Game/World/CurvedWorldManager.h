#pragma once
// cCurvedWorldManager: the bend of the world and the fog per environment, on the main camera. In its
// least form so far it bends and fogs nothing: the sections manager's calls are counted.

#include "Game/World/WorldEnums.h"
#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

struct cCurvedWorldManager : OrvexEngine::MonoBehaviour
{
    // Calls the track made (run-time state).
    int32_t m_GenerateNewCurveCalls = 0;
    int32_t m_ChangeFogSettingsCalls = 0;
    int32_t m_ResetForBaseCalls = 0;
    int32_t m_MoveFogBackCalls = 0;

    void GenerateNewCurve(eSectionDirection, bool) { ++m_GenerateNewCurveCalls; }
    void ChangeFogSettings(eEnvironment, bool) { ++m_ChangeFogSettingsCalls; }
    void ResetForBase(bool) { ++m_ResetForBaseCalls; }
    void MoveFogBack() { ++m_MoveFogBackCalls; }

    static void RegisterManagedClass();
};
