#pragma once
// The playable characters and outfits; the values index the player record's seen flags and the
// character-used statistics.

enum eRunner : int
{
    Brisko = 0,
    Brisko_Groovy = 1,
    Brisko_Tuxedo = 2,
    Brisko_Tacticalturtleneck = 3,
    RizozeRadiriz = 4,
    RizozeRadiriz_flying = 5,
    RizozeRadiriz_catsuit = 6,
    RizozeRadiriz_groovy = 7,
    RizozeRadiriz_swimsuit = 8,
    DrRovararEriver = 9,
    VeziziruZazeza = 10,
    Dudazez = 11,
    VerAvur = 12,
    VorOzaza = 13,
    BriskoJr = 14,
    AgentRezur = 15,
    Brisko_Gold = 16,
    RizozeRadiriz_gold = 17,
    BriskoJr_kungfu = 18,
    BriskoJr_future = 19,
    AgentRezur_camo = 20,
    AgentRezur_retro = 21,
    Brisko_blocky = 22,
    AgentRezur_blocky = 23,
    Brisko_Swimsuit = 24,
    VerAvur_Wrestler = 25,
    Dudazez_Formal = 26,
    CHARACTER_COUNT = 27,
};
// The managed enumeration "eRunner", for the methods that take or return a character.
void RegisterManagedClass(eRunner*);
// The member's name as resource paths spell it ("Brisko_Tuxedo"); "" outside the 27.
const char* GetRunnerName(int runner);
