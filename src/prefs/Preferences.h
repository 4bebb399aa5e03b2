#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableItem.h"

// The application's one settings store: a dictionary of typed values kept in memory for
// the whole run, read once from the preferences document at start-up (Load) and written
// back whole by Save. Setters change only the copy in memory.
namespace Preferences {

// Replaces the store with the document's content. A missing document leaves the store as
// it was. A document that cannot be read as preferences (not well-formed, a DOCTYPE, a
// broken structure, a root value that is not a dictionary) is moved aside under a free
// ".bad" name in the same folder, the user is told once, and the store stays as it was,
// so the getters give their defaults and the next Save writes a fresh document.
void Load();

// Writes the whole store atomically (temporary file, flush, rename over the document).
// Every text, key included, is written so that Load gives the same bytes back, whatever
// they are (control characters, bytes that are not UTF-8): Save never writes a document
// that Load would refuse. Answers True when the document was written or there was
// nothing to write (no store); False when it could not be written, with LastSaveError()
// telling why. A failed save leaves the previous document exactly as it was and keeps
// the settings in memory.
bool Save();
std::string LastSaveError();

// Typed getters: the value of an entry of that kind, else the caller's default. The
// program reads its settings through the typed keys of PreferenceKeys, which name each
// key and its default once.
std::string StringValue(const std::string& key, const std::string& defaultValue);
int32_t IntegerValue(const std::string& key, int32_t defaultValue);
bool BooleanValue(const std::string& key, bool defaultValue);
// A stored file entry answers its item, which is nil when the item can no longer be found.
fw::Ref<fw::FolderItem> FolderItemValue(const std::string& key, const fw::Ref<fw::FolderItem>& defaultValue);
// The stored object itself (not a copy), or nil when the key is absent.
fw::Ref<TransportableItem> ObjectValue(const std::string& key);

// The "=" setters.
void SetStringValue(const std::string& key, const std::string& value);
void SetIntegerValue(const std::string& key, int32_t value);
void SetBooleanValue(const std::string& key, bool value);
void SetFolderItemValue(const std::string& key, const fw::Ref<fw::FolderItem>& value);
void SetObjectValue(const std::string& key, const fw::Ref<TransportableItem>& value);

// The application identifier followed by ".xml".
std::string FileName();
// Makes an empty store when there is none.
void TestSetup();

// The application identifier ("com.quenbrook.trovex"), until the application object
// provides it.
std::string ApplicationIdentifier();

// How the store speaks to the user: a one-button message. The application sets it; by
// default the framework's MsgBox. Tests record the texts instead.
using MessageHandler = std::function<void(const std::string& text)>;
MessageHandler SetMessageHandler(MessageHandler handler);   // answers the previous one

// Test seam: back to the program's start (no store, nothing reported yet).
void ResetForTesting();

}   // namespace Preferences
