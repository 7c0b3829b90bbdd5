#pragma once
// Streamed audio clips reach their download requests through the audio layer's hooks; the player
// installs them over the web request.

void InstallAudioDownloads();
