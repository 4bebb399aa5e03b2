/*
 * Finds the program's own files in the main bundle and loads pictures from them. GetPNGPicture
 * goes through GetFile, then OpenAsPNG, and falls back to a blank picture when there is nothing
 * usable. The message routine and the look-up hook are kept in function-local statics, so a change
 * to either affects later calls throughout the process. The public loaders catch runtime
 * exceptions and hand them to RuntimeExceptionPlus::Cascade with a line saying where they passed.
 */
#include "cf/Resources.h"

#include <QCoreApplication>

#include "cf/CFBundle.h"
#include "cf/CoreFoundation.h"
#include "core/RuntimeExceptionPlus.h"
#include "platform/fw/files/BinaryStream.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/values/Text.h"

namespace Resources {

namespace {

MessageShower& Shower()
{
    static MessageShower shower;
    return shower;
}

void ShowMessage(const std::string& text)
{
    if (Shower()) Shower()(text);
    else fw::MsgBox(text);
}

std::function<void(const fw::Ref<fw::FolderItem>&)>& AfterLookup()
{
    static std::function<void(const fw::Ref<fw::FolderItem>&)> hook;
    return hook;
}

// The null test comes first, so a nil item answers False without being asked whether it exists.
bool FileIsOK(const fw::Ref<fw::FolderItem>& item) { return item && item->Exists(); }

// A fresh main-bundle wrapper; the constructor takes the main bundle without a retain
// while the wrapper releases once, so the retain is taken here.
fw::Ref<CFBundle> MainBundle()
{
    auto bundle = fw::New<CFBundle>();
    CoreFoundation::Retain(bundle->Handle());
    return bundle;
}

std::string ApplicationName() { return QCoreApplication::applicationName().toStdString(); }

// The decoded PNG with its alpha channel; nil when the file is no readable PNG (a folder,
// a file that cannot be opened or read, other bytes).
fw::Ref<fw::Picture> OpenAsPNG(const fw::Ref<fw::FolderItem>& file)
{
    fw::Ref<fw::BinaryStream> in = file->OpenAsBinaryFile(false);
    if (!in) return nullptr;
    const std::string bytes = in->Read(in->Length());
    // Taken before Close so that the code belongs to the reading; bytes from a failed read must
    // not reach the decoder.
    const bool readFailed = in->LastErrorCode() != 0;
    in->Close();
    if (readFailed) return nullptr;
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // Content shorter than the 8 signature bytes, an empty file among it, also stops here.
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return nullptr;
    return fw::ResourcePictureFromBytes(bytes);
}

}   // namespace

void SetAfterLookupForTesting(std::function<void(const fw::Ref<fw::FolderItem>&)> hook)
{
    AfterLookup() = std::move(hook);
}

MessageShower SetMessageShower(MessageShower shower)
{
    MessageShower previous = Shower();
    Shower() = std::move(shower);
    return previous;
}

fw::Ref<fw::FolderItem> GetFile(const std::string& name)
{
    // Declared outside the try so that the handler can still report it; it is nil there when the
    // look-up itself failed.
    fw::Ref<fw::FolderItem> item;
    try {
        fw::Ref<CFBundle> bundle = MainBundle();
        // "TabClose.png" gives the resource name "TabClose" and the type "png".
        std::string resourceName = fw::NthField(name, ".", 1);
        std::string type = fw::NthField(name, ".", 2);
        item = bundle->GetNamedResource(resourceName, type);
        if (AfterLookup()) AfterLookup()(item);
        if (!item->Exists()) {
            ShowMessage(ApplicationName() + " could not locate some important resource files." + fw::EndOfLine() +
                        fw::EndOfLine() + "The file " + name +
                        " could not be found within the bundle. This may be the case if you made changes to the "
                        "application bundle or did not download from " +
                        kWebSite + ". Try downloading the application again from " + kProductsPage +
                        ". The application will now quit.");
        }
        return item;
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::StackTrace(
            e, RuntimeExceptionPlus::StackTrace(e) + "\r" + "Resources.GetFile: Name: " + name);
        // An item that is set but no longer exists is logged as nil too, since FileIsOK tests
        // both. No value is returned after this call, so Cascade has to leave by an exception.
        RuntimeExceptionPlus::Cascade(
            e, FileIsOK(item) ? "Folderitem: " + item->AbsolutePath() : std::string("Folderitem: nil"));
    }
}

fw::Ref<fw::Picture> GetPNGPicture(const std::string& name)
{
    try {
        fw::Ref<fw::FolderItem> file = GetFile(name);
        // Existence is tested again because GetFile, after showing its message, still returns a
        // file that has gone.
        if (FileIsOK(file)) {
            if (fw::Ref<fw::Picture> pic = OpenAsPNG(file)) return pic;
            return fw::NewPicture(10, 10, 32);
        }
        return fw::NewPicture(32, 32, 32);
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "Resources.GetPNGPicture: Name: " + name);
    }
}

fw::Ref<fw::FolderItem> GetResourceFolder()
{
    try {
        fw::Ref<CFBundle> bundle = MainBundle();
        fw::Ref<fw::FolderItem> folder = bundle->GetResourceFolder();
        (void)folder->Exists();
        return folder;
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "Resources.GetResourceFolder");
    }
}

}   // namespace Resources
