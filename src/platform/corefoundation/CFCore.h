#pragma once

// A small CoreFoundation of our own. Objects live in a process-wide table and are
// reached through 32-bit handles (0 is NULL); every object is reference counted with
// exact counts. Handles are never reused within a run, so a stale handle is simply
// unknown: calls on it do nothing and answer 0, instead of touching another object.
// Ranges and indices are clamped to the object's real bounds; nothing reads or
// writes outside a buffer.

#include <cstdint>

using Boolean = bool;
using UInt8 = uint8_t;
using UniChar = char16_t;
using CFIndex = int64_t;
using CFTypeID = uint32_t;
using CFHashCode = uint32_t;
using CFOptionFlags = uint32_t;
using CFAbsoluteTime = double;
using CFTimeInterval = double;
using CFStringEncoding = uint32_t;

using CFTypeRef = uint32_t;
using CFAllocatorRef = uint32_t;   // only the default allocator (0) exists
using CFStringRef = uint32_t;
using CFMutableStringRef = uint32_t;
using CFArrayRef = uint32_t;
using CFMutableArrayRef = uint32_t;
using CFDictionaryRef = uint32_t;
using CFMutableDictionaryRef = uint32_t;
using CFDataRef = uint32_t;
using CFMutableDataRef = uint32_t;
using CFNumberRef = uint32_t;
using CFBooleanRef = uint32_t;
using CFDateRef = uint32_t;
using CFURLRef = uint32_t;
using CFBundleRef = uint32_t;
using CFNullRef = uint32_t;
using CFPropertyListRef = uint32_t;
using CFLocaleRef = uint32_t;

constexpr CFAllocatorRef kCFAllocatorDefault = 0;

enum : int32_t { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };
using CFComparisonResult = int32_t;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex loc, CFIndex len) { return CFRange{loc, len}; }

// ---- Base ------------------------------------------------------------------------

CFTypeID CFGetTypeID(CFTypeRef cf);       // 0 for NULL or an unknown handle
CFTypeRef CFRetain(CFTypeRef cf);         // returns cf; NULL and unknown handles are ignored
void CFRelease(CFTypeRef cf);             // frees the object when its count reaches 0
CFIndex CFGetRetainCount(CFTypeRef cf);   // 0 for NULL or an unknown handle
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFHashCode CFHash(CFTypeRef cf);
CFStringRef CFCopyDescription(CFTypeRef cf);   // a new string the caller owns
CFStringRef CFCopyTypeIDDescription(CFTypeID typeID);

// Number of live objects in the table (built-in constants included); for leak tests.
CFIndex CFLiveObjectCount();

CFTypeID CFNullGetTypeID();
extern const CFNullRef kCFNull;

// ---- Strings (UTF-16 code units) --------------------------------------------------

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,   // UTF-16, machine byte order
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingInvalidId = 0xffffffffU,
};

enum : CFOptionFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
};

CFTypeID CFStringGetTypeID();
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);

CFIndex CFStringGetLength(CFStringRef theString);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// Writes the text and a terminator (one zero byte, or two for UTF-16) into buffer;
// False when it does not fit or a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFOptionFlags compareOptions);
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);

// Editing; a no-op on an immutable string.
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding);
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
void CFStringDelete(CFMutableStringRef theString, CFRange range);
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
void CFStringCapitalize(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length, CFIndex indexIntoPad);
void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString);
void CFStringTrimWhitespace(CFMutableStringRef theString);

// ---- Callback records --------------------------------------------------------------

using CFArrayRetainCallBack = CFTypeRef (*)(CFAllocatorRef allocator, CFTypeRef value);
using CFArrayReleaseCallBack = void (*)(CFAllocatorRef allocator, CFTypeRef value);
using CFArrayCopyDescriptionCallBack = CFStringRef (*)(CFTypeRef value);
using CFArrayEqualCallBack = Boolean (*)(CFTypeRef value1, CFTypeRef value2);

struct CFArrayCallBacks {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
};

using CFDictionaryRetainCallBack = CFTypeRef (*)(CFAllocatorRef allocator, CFTypeRef value);
using CFDictionaryReleaseCallBack = void (*)(CFAllocatorRef allocator, CFTypeRef value);
using CFDictionaryCopyDescriptionCallBack = CFStringRef (*)(CFTypeRef value);
using CFDictionaryEqualCallBack = Boolean (*)(CFTypeRef value1, CFTypeRef value2);
using CFDictionaryHashCallBack = CFHashCode (*)(CFTypeRef value);

struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};

struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};

extern const CFArrayCallBacks kCFTypeArrayCallBacks;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// ---- Arrays ---------------------------------------------------------------------------

// A NULL callBacks pointer makes a collection that neither retains nor releases its
// values and compares them by handle. The record is copied at creation.
CFTypeID CFArrayGetTypeID();
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const CFTypeRef* values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef alloc, CFArrayRef theArray);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity, const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFArrayRef theArray);
CFIndex CFArrayGetCount(CFArrayRef theArray);
CFTypeRef CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);   // 0 outside the array
// Copies the part of range that lies inside the array; the rest of values is untouched.
void CFArrayGetValues(CFArrayRef theArray, CFRange range, CFTypeRef* values);
Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, CFTypeRef value);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, CFTypeRef value);
// Changing operations are no-ops on an immutable array or an index outside it.
void CFArrayAppendValue(CFMutableArrayRef theArray, CFTypeRef value);
void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, CFTypeRef value);
void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, CFTypeRef value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);
void CFArrayRemoveAllValues(CFMutableArrayRef theArray);
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2);

// ---- Dictionaries ------------------------------------------------------------------------

using CFDictionaryApplierFunction = void (*)(CFTypeRef key, CFTypeRef value, void* context);

CFTypeID CFDictionaryGetTypeID();
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef alloc, const CFTypeRef* keys, const CFTypeRef* values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef alloc, CFDictionaryRef theDict);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFDictionaryRef theDict);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
CFTypeRef CFDictionaryGetValue(CFDictionaryRef theDict, CFTypeRef key);   // 0 when missing
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, CFTypeRef key, CFTypeRef* value);
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, CFTypeRef key);
Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, CFTypeRef value);
// Either array may be NULL; each given array receives CFDictionaryGetCount entries.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, CFTypeRef* keys, CFTypeRef* values);
// The applier sees a snapshot of the entries, each kept alive for the call, so it may
// change the dictionary safely.
void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context);
void CFDictionarySetValue(CFMutableDictionaryRef theDict, CFTypeRef key, CFTypeRef value);
void CFDictionaryAddValue(CFMutableDictionaryRef theDict, CFTypeRef key, CFTypeRef value);
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, CFTypeRef key, CFTypeRef value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, CFTypeRef key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);

// ---- Data ------------------------------------------------------------------------------

CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFDataRef CFDataCreateCopy(CFAllocatorRef alloc, CFDataRef theData);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFDataRef theData);
CFIndex CFDataGetLength(CFDataRef theData);
// Valid until the data changes or is released; NULL for empty or unknown data.
const UInt8* CFDataGetBytePtr(CFDataRef theData);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);
// Copies the part of range that lies inside the data.
void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);
void CFDataSetLength(CFMutableDataRef theData, CFIndex length);
void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength);
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength);
void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);

// ---- Booleans -----------------------------------------------------------------------------

CFTypeID CFBooleanGetTypeID();
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// ---- Numbers ------------------------------------------------------------------------------

using CFNumberType = int32_t;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,   // 4 bytes, as in the 32-bit layout the program was written for
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,   // 4 bytes, likewise
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16,
};

CFTypeID CFNumberGetTypeID();
// Reads CFNumberGetByteSize-of-type bytes at valuePtr in machine byte order; NULL for an
// unknown type code or a NULL pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);   // the stored type (Char as SInt8, Double as Float64, ...)
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Writes the value converted to theType; False when the conversion lost information.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void* context);

// ---- Dates --------------------------------------------------------------------------------

// Absolute time: seconds since 2001-01-01 00:00:00 UTC.
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFTypeID CFDateGetTypeID();
CFDateRef CFDateCreate(CFAllocatorRef alloc, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);

// ---- URLs ---------------------------------------------------------------------------------

using CFURLPathStyle = int32_t;
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 };

CFTypeID CFURLGetTypeID();
// A file URL. A relative POSIX path is taken against the current folder at creation;
// HFS paths ("Volume:folder:file") and Windows paths ("C:\dir\file") are mapped onto
// POSIX paths. NULL for an unknown style.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
// From raw path bytes (file names are bytes; no text conversion happens).
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
// Writes the raw path and a zero byte; False when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
CFIndex CFURLGetFileSystemRepresentationLength(CFURLRef url);   // without the zero byte
CFStringRef CFURLGetString(CFURLRef anURL);                     // "file:///..." form, owned by the URL
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
Boolean CFURLHasDirectoryPath(CFURLRef anURL);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory);
// True when the path names an existing file-system object.
Boolean CFURLResourceIsReachable(CFURLRef url, void* error);

// ---- Bundles ------------------------------------------------------------------------------

// A bundle is a folder holding Contents/ (or a folder named Contents, or a flat folder)
// with Info.plist, Resources/, PlugIns/, SharedSupport/, Frameworks/, MacOS/. The main
// bundle is the program's Contents folder, fw::BundleContentsPath(); when that path
// changes (a test seam) the next call answers a bundle for the new path.
CFTypeID CFBundleGetTypeID();
CFBundleRef CFBundleGetMainBundle();                                    // not owned by the caller
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);   // NULL when no bundle is there
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);      // among bundles made so far
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName);
CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedFrameworksURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle);
CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
// The file "<name>.<type>" (or "<name>" for an empty or NULL type) in Resources or its
// subfolder subDirName; NULL when there is none. Names that would leave the folder
// ("/" or a ".." component) find nothing.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
// Array (with CFType callbacks) of the URLs of the files ending in ".<type>", in name order.
CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName);
// From Resources/<lang>.lproj/<table or "Localizable">.strings of the user's languages;
// value (or key when value is NULL) when nothing is found.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);           // owned by the bundle
CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle);    // owned by the bundle
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);   // owned by the bundle
void CFBundleGetPackageInfo(CFBundleRef bundle, uint32_t* packageType, uint32_t* packageCreator);
uint32_t CFBundleGetVersionNumber(CFBundleRef bundle);
// Bundles here load no code, so no symbol is ever found: always NULL.
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

// ---- Property lists -----------------------------------------------------------------------

using CFPropertyListMutabilityOptions = CFOptionFlags;
enum : CFPropertyListMutabilityOptions {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// XML property lists (plist version 1.0): dict, array, string, data, date, integer,
// real, true, false. No DTD is read and no entity other than the five predefined ones
// is expanded. On failure NULL, and *errorString (when given) receives a new string
// describing the fault, which the caller owns.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef alloc, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption, CFStringRef* errorString);
