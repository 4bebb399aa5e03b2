#pragma once

// Application preferences of the CoreFoundation stand-in: one property-list domain per
// application identifier, kept in memory and stored in "$XDG_CONFIG_HOME/<identifier>.plist"
// (an XML property list of one dictionary). It is not the program's own settings document:
// system services (the toolbox's toolbar configurations) keep their state here.
//
// Values set are pending until CFPreferencesAppSynchronize, which writes the domain
// atomically (a complete new file renamed over the old one) and reads back what is stored;
// a file whose stat (inode, size, times) is what it was when last read is not read again.
// A file that is not a property-list dictionary counts as an empty domain; it is renamed
// aside (".bad-<seconds>") before the first write replaces it.

#include "platform/corefoundation/CFCore.h"

// Stands for the main bundle's identifier (the executable's name without one).
extern const CFStringRef kCFPreferencesCurrentApplication;

// A value the caller owns (a copy of the stored one), NULL when the key is absent.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Stores a copy of the value; NULL removes the key. Only property-list values (strings,
// numbers, booleans, dates, data, arrays and dictionaries of them) are kept.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes the pending changes and reloads the domain; False when the file could not be
// written (the pending changes stay pending for the next try).
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

// XML property-list bytes (plist version 1.0) of a property-list value; NULL for a value
// that is not one.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef alloc, CFPropertyListRef propertyList);

// Test seam: forgets every domain held in memory, so the next use reads the files again.
void CFPreferencesResetForTesting();
// Test seam: how many times a domain's file has been read.
int CFPreferencesFileReadsForTesting();
