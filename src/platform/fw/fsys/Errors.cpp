/*
 * Translates errno values into the two sets of error numbers the program uses: ErrnoToItemError
 * gives FolderItem codes and ErrnoToOSErr gives Mac OS statuses. Both are plain switches without
 * state; both give zero for zero and an I/O error for whatever they do not list. Their groupings
 * differ in places, so a newly handled errno needs a decision in each.
 */
#include "platform/fw/fsys/Errors.h"

#include <cerrno>

namespace fw::fsys {

int32_t ErrnoToItemError(int err)
{
    switch (err) {
    case 0:
        return FileError::kNone;
    case ENOENT:
        return FileError::kFileNotFound;
    case EACCES:
    case EPERM:
        return FileError::kAccessDenied;
    case ENOMEM:
        return FileError::kNotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
        return FileError::kFileInUse;
    case EEXIST:
        return FileError::kDuplicateName;
    // Kept apart from EBUSY here: a folder that still has contents gives -47, a busy item 104.
    // ErrnoToOSErr folds both into -47.
    case ENOTEMPTY:
        return FileError::kBusy;
    case EROFS:
        return FileError::kWriteProtected;
    case ENOSPC:
    case EDQUOT:
        return FileError::kDiskFull;
    case EXDEV:
        return FileError::kDifferentVolume;
    case EINVAL:
        return FileError::kParamError;
    case ENAMETOOLONG:
    case ELOOP:
        return FileError::kBadName;
    case ENOTDIR:
        return FileError::kDirNotFound;
    case ENOTSUP:
        return FileError::kNotSupported;
    default:
        return FileError::kIOError;
    }
}

int16_t ErrnoToOSErr(int err)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return -43;   // fnfErr
    case EACCES:
    case EPERM:
        return -54;   // permErr
    case ENOMEM:
        return -108;   // memFullErr
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
        return -47;   // fBsyErr
    case EEXIST:
        return -48;   // dupFNErr
    case EROFS:
        return -44;   // wPrErr
    case ENOSPC:
    case EDQUOT:
        return -34;   // dskFulErr
    case EXDEV:
        return -1303;   // diffVolErr
    case EINVAL:
        return -50;   // paramErr
    case ENAMETOOLONG:
    case ELOOP:
        return -37;   // bdNamErr
    case ENOTDIR:
        return -120;   // dirNFErr
    case ENOTSUP:
        return -1426;   // errFSOperationNotSupported
    default:
        return -36;   // ioErr
    }
}

}   // namespace fw::fsys
