#pragma once

#include <cstdint>

namespace fw {

// Error codes a FolderItem leaves in LastErrorCode. 100..105 are the framework's own;
// the negative values are the Mac OS statuses the program's error table knows.
namespace FileError {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kDestDoesNotExist = 100;
inline constexpr int32_t kFileNotFound = 101;
inline constexpr int32_t kAccessDenied = 102;
inline constexpr int32_t kNotEnoughMemory = 103;
inline constexpr int32_t kFileInUse = 104;
inline constexpr int32_t kInvalidName = 105;
inline constexpr int32_t kDiskFull = -34;            // dskFulErr
inline constexpr int32_t kIOError = -36;             // ioErr
inline constexpr int32_t kBadName = -37;             // bdNamErr: "/", NUL, "." or ".." in a typed name
inline constexpr int32_t kNotFound = -43;            // fnfErr
inline constexpr int32_t kWriteProtected = -44;      // wPrErr: read-only file system
inline constexpr int32_t kLocked = -45;              // fLckdErr: the item is locked
inline constexpr int32_t kBusy = -47;                // fBsyErr: folder not empty
inline constexpr int32_t kDuplicateName = -48;       // dupFNErr: the name is taken
inline constexpr int32_t kParamError = -50;          // paramErr
inline constexpr int32_t kDirNotFound = -120;        // dirNFErr
inline constexpr int32_t kBadMove = -122;            // badMovErr: into itself or a descendant
inline constexpr int32_t kResourceNotFound = -192;   // resNotFound
inline constexpr int32_t kDifferentVolume = -1303;   // diffVolErr
inline constexpr int32_t kNotSupported = -1426;      // errFSOperationNotSupported (no xattr support, ...)
inline constexpr int32_t kNoApplication = -10814;    // kLSApplicationNotFoundErr: nothing opens the document
}   // namespace FileError

}   // namespace fw

namespace fw::fsys {

int32_t ErrnoToItemError(int err);   // FolderItem.LastErrorCode values
int16_t ErrnoToOSErr(int err);       // Mac OS statuses for the File Manager stand-in

}   // namespace fw::fsys
