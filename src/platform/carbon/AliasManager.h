#pragma once

// Memory Manager handles and the Alias Manager over Linux. A handle is a number naming a
// block kept by this module, so a stale or foreign handle is refused instead of followed.
// An alias record holds the target's absolute path bytes, its (st_dev, st_ino) and its
// folder's; it resolves by path (inode checked), else by inode inside the recorded folder
// (renamed in place), else where known moves took it, else relative to the starting point when
// it was made with one, and only then at its recorded path when an item of its kind is there.

#include <cstdint>
#include <string>

#include "platform/carbon/FileManager.h"

namespace carbon {

using Handle = int64_t;   // 0 is no handle
using AliasHandle = Handle;

enum : OSErr { nilHandleErr = -109, memWZErr = -111 };

Handle NewHandle(int64_t size);   // zero-filled; 0 when it cannot be made
Handle NewHandleFromBytes(const std::string& bytes);
void DisposeHandle(Handle h);   // 0 and unknown handles are ignored
OSErr HLock(Handle h);
OSErr HUnlock(Handle h);
int64_t GetHandleSize(Handle h);   // -1 for an unknown handle
uint8_t* HandleData(Handle h);     // valid until the handle is changed or disposed
std::string HandleBytes(Handle h);
OSErr SetHandleBytes(Handle h, const std::string& bytes);
bool IsValidHandle(Handle h);

OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias);
OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias);
// wasChanged: the target is no longer at the recorded path (the record wants updating).
OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, bool* wasChanged);
OSErr FSUpdateAlias(const FSRef* fromFile, const FSRef* target, AliasHandle alias, bool* wasChanged);

// The same records as bytes, for callers that keep them outside handles.
bool AliasRecordFromPath(const std::string& targetPath, const std::string& fromPath, std::string& record);
OSErr AliasRecordResolve(const std::string& record, const std::string& fromPath, std::string& targetPath,
                         bool& wasChanged);

}   // namespace carbon
