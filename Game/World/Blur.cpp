#include "Game/World/Blur.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void Blur::RegisterManagedClass()
{
    Managed::ClassBuilder<Blur>(kGameAssemblyFileName, "", "Blur", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("downsample", &Blur::downsample)
        .Field("blurSize", &Blur::blurSize)
        .Field("blurIterations", &Blur::blurIterations)
        .Field("blurType", &Blur::blurType)
        .Done();
}
