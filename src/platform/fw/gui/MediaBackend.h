#pragma once

// Chooses Qt Multimedia's backend before its first use and says whether it can play at all;
// fw::Sound and fw::MoviePlayer ask it before they create any Qt media object.

#include <string>
#include <vector>

namespace fw::MediaBackend {

// Selects the backend once: the one QT_MEDIA_BACKEND names, else FFmpeg (shipped with Qt
// Multimedia and complete by itself), else GStreamer. Answers whether that backend has what
// playback needs; when it does not, players must not be created (GStreamer's player crashes
// in its constructor when base elements are missing), so sounds stay silent and movies blank.
bool Available();

// The backend chosen ("ffmpeg", "gstreamer"); "" when no backend plug-in loads.
std::string Name();

// For the GStreamer backend: the element factories playback needs that are not installed.
std::vector<std::string> MissingElements();

}   // namespace fw::MediaBackend
