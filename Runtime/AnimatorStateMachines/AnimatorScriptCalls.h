#pragma once
// The Animator's internal calls ("OrvexEngine.Animator::..."): parameters, triggers, state
// queries, speed, Play and the name hash. The shell's registration table runs this once.

void RegisterAnimatorInternalCalls();
