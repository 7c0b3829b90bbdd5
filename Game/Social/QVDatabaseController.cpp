#include "Game/Social/QVDatabaseController.h"

cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseDownloadLegacyData;

void cQVDatabaseController::RequestDataUpload()
{
    if (m_bLoggedIn)
        ++m_DataUploadRequests;
}
