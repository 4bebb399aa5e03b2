#pragma once

// The file types that controls accept by name (AcceptFileDrop) and dialogs filter by, as
// the program defines them at start-up. "any" (Mac type "????") is built in and matches
// every file and folder even when the program has not defined it.

#include <string>
#include <vector>

#include "platform/fw/fsys/Stat.h"

namespace fw {

// One definition, as given: Extensions is one text of extensions separated by ";", each
// with its leading point (".txt;.text"), kept character for character.
struct FileType {
    std::string Name;
    std::string Extensions;
    std::string MacType;
    std::string MacCreator;
    bool operator==(const FileType&) const = default;
};

namespace FileTypes {
// Registers the type under its name; a name defined before (case ignored) keeps its place
// in the definition order and takes the new values.
void Define(const std::string& name, const std::string& macType, const std::string& macCreator,
            const std::string& extensions);
void Undefine(const std::string& name);
// The defined types in the order of definition (the built-in "any" only when defined).
std::vector<FileType> List();
bool Known(const std::string& name);
// Whether the item at the raw-byte path is of the named type (folders match "any", a type
// whose Mac type is "fold", or one whose extensions name the folder, as ".app"). A type of
// applications matches the applications alone, whatever its extensions.
bool Matches(const std::string& name, const std::string& pathBytes);
// Whether the item is an application as this desktop has them, what a type of Mac type "APPL"
// stands for: a desktop entry (a ".desktop" file) or a file the user may run (links followed).
bool IsApplication(const std::string& pathBytes);
// The same for the item's status (links followed), read already.
bool IsApplication(const std::string& pathBytes, const fsys::Stat& shown);
// Whether the type is one of applications (its Mac type is "APPL").
bool IsApplicationType(const std::string& name);
// Glob patterns for a file dialog ("*.txt"); empty for "any".
std::vector<std::string> Patterns(const std::string& name);
}   // namespace FileTypes

}   // namespace fw
