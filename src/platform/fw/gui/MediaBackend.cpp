/*
 * Decides once which Qt Multimedia plug-in to use and whether it can play. Decide settles the name
 * by loading plug-ins, passes its own pick to Qt through the environment and, for GStreamer, looks
 * up the elements needed. Chosen keeps the result for the three public functions, so whichever is
 * called first does the work, and that call must come before the first Qt media object.
 */
#include "platform/fw/gui/MediaBackend.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace fw::MediaBackend {

namespace {

// An empty `missing` does not mean that playback works, since it is empty too when no backend
// loads; `ok` is the answer.
struct Choice {
    std::string name;
    std::vector<std::string> missing;
    bool ok = false;
};

bool PluginLoads(const std::string& name)
{
    const QString file = QStringLiteral("/multimedia/lib%1mediaplugin.so").arg(QString::fromStdString(name));
    for (const QString& dir : QCoreApplication::libraryPaths()) {
        if (!QFileInfo::exists(dir + file)) continue;
        QPluginLoader loader(dir + file);
        // The test is loading the file, not finding it: a plug-in whose own libraries are absent
        // exists but fails here, and the next directory is tried.
        if (loader.load()) return true;
    }
    return false;
}

// Asked through the loader rather than linked: the program needs no GStreamer unless Qt uses it.
std::vector<std::string> MissingGStreamerElements()
{
    // What Qt's GStreamer player builds its pipelines from (uridecodebin makes a decodebin).
    static const char* const kNeeded[] = {"uridecodebin", "decodebin",    "input-selector", "queue",   "identity",
                                          "tee",          "capsfilter",   "fakesink",       "appsink", "videoconvert",
                                          "videoscale",   "audioconvert", "audioresample",  "volume",  "autoaudiosink"};
    std::vector<std::string> missing;
    void* lib = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW);
    using InitCheck = int (*)(int*, char***, void**);
    using FactoryFind = void* (*)(const char*);
    using Unref = void (*)(void*);
    auto init = lib ? reinterpret_cast<InitCheck>(::dlsym(lib, "gst_init_check")) : nullptr;
    auto find = lib ? reinterpret_cast<FactoryFind>(::dlsym(lib, "gst_element_factory_find")) : nullptr;
    auto unref = lib ? reinterpret_cast<Unref>(::dlsym(lib, "gst_object_unref")) : nullptr;
    // A failure to load or start the library is reported as one entry, so the list is not empty
    // and Decide leaves `ok` false.
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr)) return {"gstreamer"};
    for (const char* e : kNeeded) {
        if (void* f = find(e)) unref(f);
        else missing.emplace_back(e);
    }
    return missing;
}

Choice Decide()
{
    Choice c;
    c.name = qEnvironmentVariable("QT_MEDIA_BACKEND").toStdString();
    if (c.name.empty()) {
        for (const char* candidate : {"ffmpeg", "gstreamer"}) {
            if (PluginLoads(candidate)) {
                c.name = candidate;
                break;
            }
        }
        if (c.name.empty()) {
            qWarning("Sounds and movies are off: no media backend is installed.");
            return c;
        }
        // Qt reads this once, when its first media object is made.
        qputenv("QT_MEDIA_BACKEND", QByteArray::fromStdString(c.name));
    } else if (!PluginLoads(c.name)) {
        qWarning("Sounds and movies are off: the media backend \"%s\" is not installed.", c.name.c_str());
        // A backend named in the environment gets no substitute when it fails to load; with the
        // name cleared, Name() answers "".
        c.name.clear();
        return c;
    }
    if (c.name == "gstreamer") c.missing = MissingGStreamerElements();
    c.ok = c.missing.empty();
    if (!c.ok) {
        std::string list;
        for (const std::string& e : c.missing) list += (list.empty() ? "" : ", ") + e;
        qWarning("Sounds and movies are off: the media backend lacks %s.", list.c_str());
    }
    return c;
}

const Choice& Chosen()
{
    static const Choice c = Decide();
    return c;
}

}   // namespace

bool Available() { return Chosen().ok; }

// Still gives "gstreamer" when elements are missing, so a name alone does not promise playback.
std::string Name() { return Chosen().name; }

std::vector<std::string> MissingElements() { return Chosen().missing; }

}   // namespace fw::MediaBackend
