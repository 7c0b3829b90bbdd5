#pragma once
// The one TLS setting of the URL connection: a CA file trusted beside the system's store (tests
// only). Both the asynchronous connection and the synchronous request apply it to each transfer.

typedef void CURL;

namespace Foundation
{
// Sets the CA options of a new transfer; with no extra CA the library's defaults stand.
void ApplyTrustedCertificates(CURL* easy);
} // namespace Foundation
