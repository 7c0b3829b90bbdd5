/*
 * Fills new authoring records with empty objects in place of null references and registers both
 * classes and their fields by name with the managed runtime.
 */
#include "Game/Progression/MissionForXML.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"

// The numbers, flags and type get their defaults in the class itself. The four strings have no
// initialiser there, so each one must be set in this list.
MissionItemForXML::MissionItemForXML()
    : m_Name(Managed::StringNew("")), m_Description(Managed::StringNew("")), m_CompletedDescription(Managed::StringNew("")),
      m_Currency(Managed::StringNew(""))
{
}

void MissionItemForXML::RegisterManagedClass()
{
    using M = MissionItemForXML;
    // No parent class is passed, since the record derives straight from the object header. A field
    // added to the struct must be added here as well for the runtime to know it.
    Managed::ClassBuilder<M>(kGameAssemblyFileName, "", "MissionItemForXML", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_iID", &M::m_iID)
        .Field("m_iGroup", &M::m_iGroup)
        .Field("m_Type", &M::m_Type)
        .Field("m_iReachCount", &M::m_iReachCount)
        .Field("m_Name", &M::m_Name)
        .Field("m_Description", &M::m_Description)
        .Field("m_CompletedDescription", &M::m_CompletedDescription)
        .Field("m_bResetCountBetweenGames", &M::m_bResetCountBetweenGames)
        .Field("m_bCountWhenInactive", &M::m_bCountWhenInactive)
        .Field("m_bFacebookRequired", &M::m_bFacebookRequired)
        .Field("m_iReward", &M::m_iReward)
        .Field("m_Currency", &M::m_Currency)
        .Done();
}

// Starts with an empty list, so items can be added without a null check.
MissionManagerForXML::MissionManagerForXML()
    : m_Missions(static_cast<Managed::List<MissionItemForXML*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<MissionItemForXML*>>(), 0)))
{
}

void MissionManagerForXML::RegisterManagedClass()
{
    Managed::ClassBuilder<MissionManagerForXML>(kGameAssemblyFileName, "", "MissionManagerForXML",
                                                Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Missions", &MissionManagerForXML::m_Missions)
        .Done();
}
