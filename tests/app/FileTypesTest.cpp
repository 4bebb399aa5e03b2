/*
 * Checks the application's file types against the framework's registry: which rows `_Initialize`
 * registers and in what order, what `Release` takes away, and which files on disk each type then
 * matches. The registry and the `FileTypes` properties are shared by the whole process, so the
 * fixture empties them around each test, and each test calls `_Initialize` itself before it looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "platform/fw/files/FileTypes.h"
#include "support/FileFixture.h"

namespace {

// The registry holds only what the test defined: whatever else a test left is dropped.
class FileTypesTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        // `Release` comes first because it also empties the properties, which `Clear` does not
        // touch; `Clear` then undefines whatever else is still listed.
        FileTypes::Release();
        Clear();
    }
    static void Clear()
    {
        for (const fw::FileType& t : fw::FileTypes::List()) fw::FileTypes::Undefine(t.Name);
    }
};

// Rows are name, extensions, type and creator, in registration order, since the tests compare by
// index. The two adjacent literals in TextFile join, so ".mak;." and "text" end the list with
// ".mak;.text".
const std::vector<fw::FileType> kExpected = {
    {"any", "", "????", "????"},
    {"APPL", ".app", "APPL", "????"},
    {"PrefsFile", "", "pref", "TRVX"},
    {"TextFile",
     ".html;.php;.html;.xml;.htm;.txt;.css;.asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;."
     "text",
     "TEXT", "????"},
    {"rotext", "", "????", "ttxt"},
    {"AppOSX", ".app", "????", "????"},
    {"imagefile", ".jfx;.tif;.tiff;.bmp;.jp2;.gif.jfif;.jpe;.jpeg;.jpg;.png;.mac;.pct;.pic;.pict;.gif;.psd", "????",
     "????"},
};

std::string Show(const fw::FileType& t) { return t.Name + " [" + t.Extensions + "] " + t.MacType + "/" + t.MacCreator; }

}   // namespace

TEST_F(FileTypesTest, RegistersTheSevenTypesInOrderExactlyAndNoOther)
{
    FileTypes::_Initialize();
    const std::vector<fw::FileType> listed = fw::FileTypes::List();
    // A differing count stops the test here, before the loop indexes `listed` by the expected
    // size.
    ASSERT_EQ(listed.size(), kExpected.size());
    for (size_t i = 0; i < kExpected.size(); ++i) EXPECT_EQ(listed[i], kExpected[i]) << i << ": " << Show(listed[i]);
    // Each property holds the row it registered.
    const fw::Ref<fw::FileType> props[] = {FileTypes::pAny,      FileTypes::pAPPL,   FileTypes::pPrefsFile,
                                           FileTypes::pTextFile, FileTypes::pRotext, FileTypes::pAppOSX,
                                           FileTypes::pImagefile};
    for (size_t i = 0; i < kExpected.size(); ++i) {
        ASSERT_TRUE(props[i]) << i;
        EXPECT_EQ(*props[i], kExpected[i]) << i;
    }
}

TEST_F(FileTypesTest, ReleaseDropsEveryTypeFromTheRegistry)
{
    FileTypes::_Initialize();
    FileTypes::Release();
    EXPECT_TRUE(fw::FileTypes::List().empty());
    EXPECT_FALSE(FileTypes::pTextFile);
    // "any" is left out of these names because it stays known even while the list is empty.
    for (const char* name : {"APPL", "PrefsFile", "TextFile", "rotext", "AppOSX", "imagefile"})
        EXPECT_FALSE(fw::FileTypes::Known(name)) << name;
    // "any" is the framework's own and stays usable.
    EXPECT_TRUE(fw::FileTypes::Known("any"));
}

TEST_F(FileTypesTest, RegisteredTypesMatchDroppedFilesByTheirExtensions)
{
    FileTypes::_Initialize();
    testfs::TempDir t;
    const std::string app = t / "Tool.app", text = t / "notes.CPP", page = t / "index.html", other = t / "x.bin";
    const std::string program = t / "tool", entry = t / "editor.desktop";
    testfs::MakeDir(app);
    for (const std::string& f : {text, page, other, entry}) testfs::WriteFile(f, "x");
    // The program has no extension, so its name cannot make it match APPL. The desktop entry holds
    // the same "x" as notes.CPP, which does not match, so there the name decides.
    testfs::WriteFile(program, "#!/bin/sh\n", 0755);
    // Applications here are programs and desktop entries, never a folder named ".app".
    struct Case {
        const char* type;
        std::string path;
        bool matches;
    } cases[] = {
        {"APPL", program, true},     {"APPL", entry, true},    {"APPL", app, false},       {"APPL", text, false},
        {"TextFile", text, true},    {"TextFile", page, true}, {"TextFile", other, false}, {"TextFile", app, false},
        {"PrefsFile", other, false}, {"any", other, true},     {"any", app, true},         {"nosuchtype", text, false},
    };
    // notes.CPP matches through ".cpp", so case is ignored. PrefsFile and "any" both have no
    // extensions, yet x.bin matches only "any".
    for (const auto& c : cases) EXPECT_EQ(fw::FileTypes::Matches(c.type, c.path), c.matches) << c.type << " " << c.path;
    // A dialog limited to text files offers each extension of the list.
    const std::vector<std::string> patterns = fw::FileTypes::Patterns("TextFile");
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.text"), patterns.end());
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.hpp"), patterns.end());
}
