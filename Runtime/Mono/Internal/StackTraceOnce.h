#pragma once

// Forgets that the project folder was handed to the script side, so that the next
// post-processing hands it over again (tests of the once-only rule).
void ResetStackTraceProjectFolderOnce();
