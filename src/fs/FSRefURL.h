#pragma once

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

class CFBundle;
class CFURL;
class FSRef;

// The conversions between CoreFoundation URLs and File Manager references: CFURL's
// constructor from an FSRef, its GetFSRef and its conversion from a FolderItem (which goes
// through an FSRef), and CFBundle's constructor from a FolderItem. They sit in this layer
// because FSRef and FSRefException do; the CoreFoundation wrappers below know neither.
namespace FSRefURL {

// A URL for the path the reference resolves to now, its bytes kept as they are. A nil
// reference raises CFNilObjectException ("Constructor", "CFURL"), a nil block
// NilObjectException.
fw::Ref<CFURL> NewCFURL(const fw::Ref<FSRef>& ref);
// The File Manager reference of the item the URL names; nil when nothing is there.
fw::Ref<FSRef> GetFSRef(const fw::Ref<CFURL>& url);
// A URL for the item; a nil or missing item raises FSRefException.
fw::Ref<CFURL> CFURLFromFolderItem(const fw::Ref<fw::FolderItem>& item);
// The bundle at the item; a nil or missing item raises FSRefException.
fw::Ref<CFBundle> CFBundleFromFolderItem(const fw::Ref<fw::FolderItem>& item);

}   // namespace FSRefURL
