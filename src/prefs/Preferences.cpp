/*
 * Keeps one dictionary of typed values for the whole process, fills it from an XML document and
 * writes it back whole. Load reads the text, has TransportManager decode it and swaps the result
 * in only after the checks have passed; a document that fails them goes to KeepBrokenDocument. The
 * typed getters share Entry, which checks both key and type code, while the setters replace
 * entries in memory. Save depends on what Load found earlier: a path recorded in gProtectedPath is
 * not written over while something still exists there.
 */
#include "prefs/Preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/files/TextStreams.h"
#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/values/Xml.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableBoolean.h"
#include "prefs/TransportableFolderItem.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"

namespace Preferences {

namespace {

// Nil until a Load succeeds or TestSetup makes an empty one. Save takes nil to mean that there is
// nothing to write.
fw::Ref<TransportableDictionary> MyDict;
std::string gLastSaveError;
// The path of a document that could not be read and could not be moved aside either:
// Save must not overwrite it during this run.
std::string gProtectedPath;
MessageHandler gMessageHandler;

void Tell(const std::string& text)
{
    if (gMessageHandler) gMessageHandler(text);
    else fw::MsgBox(text);
}

// The document's path with the last component not followed, so that moving a broken
// file aside moves what the user sees in the folder.
std::string DocumentPath(const fw::Ref<fw::FolderItem>& folder)
{
    std::string dir = folder->NativePath();
    // Adds the separator only where it is missing: "/a/b" and "/a/b/" both lead to "/a/b/" plus
    // the file name.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + FileName();
}

// Renames `path` to the first free name of `path`.bad, `path`.bad-2, ... without ever
// replacing a file. Answers the new path, or "" when no rename was possible.
std::string MoveAside(const std::string& path)
{
    // With ".bad" and ".bad-2" already taken, the third round (n = 3) tries ".bad-3". The bound
    // ends the search in a folder full of such files.
    for (int n = 1; n <= 1000; ++n) {
        std::string target = path + (n == 1 ? std::string(".bad") : ".bad-" + std::to_string(n));
        const int err = fw::fsys::RenameNoReplace(path, target);
        if (err == 0) return target;
        // Only a name that is already taken is worth another try; a different error ends the
        // search at once.
        if (err != EEXIST) return {};
    }
    // A thousand taken names count as a failed move, so the caller protects the original path.
    return {};
}

// Leaves one of two states for Save: the file is renamed and its old name is free for a fresh
// document, or the path is recorded as protected. The user is told which of the two happened.
void KeepBrokenDocument(const std::string& path, const fw::RuntimeException& why)
{
    std::string name = FileName();
    std::string kept = MoveAside(path);
    std::string text;
    if (!kept.empty()) {
        // An earlier Load may have protected this same path; now that the file has moved, saving
        // must be possible again.
        gProtectedPath.clear();
        std::string keptName = kept.substr(kept.find_last_of('/') + 1);
        text = "The preferences file \"" + name + "\" could not be read, so Trovex starts with its default settings." +
               fw::EndOfLine() + fw::EndOfLine() + "The unreadable file has been kept as \"" + keptName + "\".";
    } else {
        // Save compares this string with its own DocumentPath result, so both have to be built by
        // the same function.
        gProtectedPath = path;
        text = "The preferences file \"" + name + "\" could not be read, so Trovex starts with its default settings." +
               fw::EndOfLine() + fw::EndOfLine() +
               "The file could not be moved aside; it is left unchanged and your settings of this session will not be "
               "saved.";
    }
    if (!why.Message.empty()) text += fw::EndOfLine() + fw::EndOfLine() + "(" + why.Message + ")";
    Tell(text);
}

// The decoding steps whose failures carry the store's location in their trail.
fw::Ref<TransportableItem> DecodeDocument(const std::string& text, bool& foreignRoot)
{
    try {
        fw::Ref<fw::XmlDocument> doc = fw::New<fw::XmlDocument>();
        doc->LoadXml(text);
        fw::Ref<TransportableItem> decoded = TransportManager::DecodeTransportableItem(doc);
        // A root element "string", for example, decodes to a valid value but not to a store, and
        // is refused here.
        if (decoded && !decoded.As<TransportableDictionary>())
            throw fw::IllegalCastException("The preferences document does not hold a dictionary");
        fw::Ref<fw::XmlElement> root = doc->DocumentElement();
        // The decoder answers nil both for a foreign root and for a known root around an unknown
        // value; this flag tells them apart. A root named "plist" sets it, while
        // "TransportableItem" around an unknown element does not.
        foreignRoot = !decoded && root && root->Name() != "TransportableItem";
        return decoded;
    } catch (fw::RuntimeException& e) {
        // No value is returned after this call, so the function relies on Cascade leaving by an
        // exception, which Load then catches.
        RuntimeExceptionPlus::Cascade(e, "Preferences.Load");
    }
}

// The common path of the typed getters. An absent key, a nil value and a value of another kind all
// give nil, which the getter turns into the caller's default. The type code has to be the one that
// T's Type() answers, since it is checked before the cast: an integer stored under a key reads as
// the default through StringValue.
template <class T>
fw::Ref<T> Entry(const std::string& key, int32_t typeCode)
{
    TestSetup();
    if (!MyDict->HasKey(key)) return nullptr;
    fw::Ref<TransportableItem> value = MyDict->Value(key);
    if (!value || value->Type() != typeCode) return nullptr;
    return value.As<T>();
}

}   // namespace

std::string ApplicationIdentifier() { return "com.quenbrook.trovex"; }

std::string FileName() { return ApplicationIdentifier() + ".xml"; }

// Can be called any number of times, as an existing store is kept. The getters call it too, so
// after a single read Save finds an empty store to write instead of none.
void TestSetup()
{
    if (!MyDict) MyDict = fw::New<TransportableDictionary>();
}

void Load()
{
    fw::Ref<fw::FolderItem> folder = fw::SpecialFolder::Preferences();
    if (!folder) return;
    fw::Ref<fw::FolderItem> item = folder->Child(FileName());
    if (!item || !item->Exists()) return;

    fw::Ref<fw::TextInputStream> in = item->OpenAsTextFile();
    if (!in) {
        Tell("Error: Could not read preferences file." + fw::EndOfLine() + fw::EndOfLine() +
             FileCommands::GetFileSystemError(item->LastErrorCode()));
        return;
    }
    std::string text = in->ReadAll();
    int32_t readError = in->LastErrorCode();
    in->Close();
    // A failed read may have delivered only part of the text. Decoding that part could make an
    // intact file look broken and get it moved aside, so the error is reported first and the file
    // stays where it is.
    if (readError != 0) {
        Tell("Error: Could not read preferences file." + fw::EndOfLine() + fw::EndOfLine() +
             FileCommands::GetFileSystemError(readError));
        return;
    }

    // Windows collected from a document that turns out broken are not reopened.
    const int64_t windowsBefore = TransportManager::TrovexWindowSets.Count();
    fw::Ref<TransportableItem> decoded;
    bool foreignRoot = false;
    try {
        decoded = DecodeDocument(text, foreignRoot);
        // Thrown here and not in DecodeDocument, so it gains no trail from Cascade but still ends
        // in the same handler below.
        if (foreignRoot) throw fw::XmlException("The root element is not \"TransportableItem\"");
    } catch (fw::RuntimeException& e) {
        // Redim takes the last index, not the count: with 3 windows before, Redim(2) keeps 0 to 2,
        // and with none, Redim(-1) empties the list.
        TransportManager::TrovexWindowSets.Redim(windowsBefore - 1);
        KeepBrokenDocument(DocumentPath(folder), e);
        return;
    }
    // Reached only when decoding raised nothing, so a failure above leaves the current store in
    // place. DecodeDocument has already refused a value of another kind.
    MyDict = decoded.As<TransportableDictionary>();
}

bool Save()
{
    // Cleared first, so that a successful save does not leave the reason of an earlier failure
    // behind.
    gLastSaveError.clear();
    if (!MyDict) return true;
    fw::Ref<fw::FolderItem> folder = fw::SpecialFolder::Preferences();
    if (!folder) {
        gLastSaveError = "There is no preferences folder.";
        return false;
    }
    const std::string path = DocumentPath(folder);
    // The protection holds only while the file is there. Once the user has moved or deleted it,
    // access fails and a fresh document may be written. access follows links, so a link whose
    // target is gone counts as absent.
    if (!gProtectedPath.empty() && gProtectedPath == path && ::access(path.c_str(), F_OK) == 0) {
        gLastSaveError = "The unreadable preferences file could not be moved aside, so it is not replaced.";
        return false;
    }

    // The whole text exists before the file is touched, so a failing writer leaves the
    // old document as it was.
    const std::string text = TransportManager::Save(MyDict);

    // A document reached through a link stays a link: the file it leads to is replaced.
    std::string file;
    int err = fw::fsys::FollowLinks(path, file);
    // Runs only when the links were resolved; otherwise `file` is not usable. Either step's error
    // number ends up in the message below.
    if (err == 0) err = fw::fsys::ReplaceFileAtomically(file, text);
    if (err != 0) {
        gLastSaveError = std::strerror(err);
        return false;
    }
    return true;
}

std::string LastSaveError() { return gLastSaveError; }

std::string StringValue(const std::string& key, const std::string& defaultValue)
{
    fw::Ref<TransportableString> v = Entry<TransportableString>(key, 1);
    return v ? v->Value : defaultValue;
}

int32_t IntegerValue(const std::string& key, int32_t defaultValue)
{
    fw::Ref<TransportableInteger> v = Entry<TransportableInteger>(key, 2);
    return v ? v->Value : defaultValue;
}

bool BooleanValue(const std::string& key, bool defaultValue)
{
    fw::Ref<TransportableBoolean> v = Entry<TransportableBoolean>(key, 4);
    return v ? v->Value : defaultValue;
}

fw::Ref<fw::FolderItem> FolderItemValue(const std::string& key, const fw::Ref<fw::FolderItem>& defaultValue)
{
    fw::Ref<TransportableFolderItem> v = Entry<TransportableFolderItem>(key, 8);
    return v ? v->Value : defaultValue;
}

fw::Ref<TransportableItem> ObjectValue(const std::string& key)
{
    // Unlike the typed getters, this one does not check the kind of the value; the caller has to
    // look at its type.
    TestSetup();
    return MyDict->Value(key);
}

void SetStringValue(const std::string& key, const std::string& value)
{
    TestSetup();
    MyDict->Value(key, fw::New<TransportableString>(value));
}

void SetIntegerValue(const std::string& key, int32_t value)
{
    TestSetup();
    // The entry gets a new value object, so its kind can change: after this call on a key that
    // held text, StringValue gives the default.
    MyDict->Value(key, fw::New<TransportableInteger>(value));
}

void SetBooleanValue(const std::string& key, bool value)
{
    TestSetup();
    MyDict->Value(key, fw::New<TransportableBoolean>(value));
}

void SetFolderItemValue(const std::string& key, const fw::Ref<fw::FolderItem>& value)
{
    TestSetup();
    MyDict->Value(key, fw::New<TransportableFolderItem>(value));
}

void SetObjectValue(const std::string& key, const fw::Ref<TransportableItem>& value)
{
    TestSetup();
    MyDict->Value(key, value);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    // The old handler is moved out before the new one takes its place. Passing an empty handler
    // makes Tell use the message box again.
    MessageHandler previous = std::move(gMessageHandler);
    gMessageHandler = std::move(handler);
    return previous;
}

// The message handler stays installed, so a test that set one has to put the previous one back
// itself.
void ResetForTesting()
{
    MyDict.reset();
    gLastSaveError.clear();
    gProtectedPath.clear();
    TransportManager::TrovexWindowSets.Clear();
}

}   // namespace Preferences
