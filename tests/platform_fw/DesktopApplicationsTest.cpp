/*
 * Checks fw::HasApplicationFor, which tells whether some desktop application opens a document. The
 * fixture points the XDG variables at temporary folders and creates four sample documents, so the
 * applications installed on the machine play no part. Tests write desktop entries, association
 * lists or a MIME cache into those folders and ask again through Opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/files/DesktopApplications.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using testfs::TempDir;

namespace {

// A desktop of its own: applications and associations in temporary folders only.
class DesktopApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set("XDG_DATA_HOME", data.path());
        Set("XDG_DATA_DIRS", system.path());
        Set("XDG_CONFIG_HOME", config.path());
        // A folder that is never created; leaving the variable unset would bring in the machine's
        // own association lists from the default location.
        Set("XDG_CONFIG_DIRS", config.path() + "/none");
        data.Dir("applications");
        system.Dir("applications");
        system.Link("/usr/share/mime", "mime");   // the type database, which the same variable finds
        docs.File("a.png", "\x89PNG\r\n\x1a\n");
        docs.File("a.txt", "words");
        docs.File("a.c", "int main() {}");
        // The length is given because the bytes include a zero, at which a plain C string would
        // end.
        docs.File("a.xyzzy", std::string("\x01\x02\x03\x00\x04", 5));
    }
    // Puts the variables back while the temporary folders still exist, since members are destroyed
    // after TearDown.
    void TearDown() override { env_.Restore(); }
    void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
    // Builds a minimal desktop entry. With empty mimeTypes the MimeType line is left out, so the
    // application can be found only through a list or cache that names it.
    static std::string Entry(const std::string& mimeTypes, const std::string& extra = "")
    {
        return "[Desktop Entry]\nType=Application\nName=App\nExec=app %f\n" + extra +
               (mimeTypes.empty() ? "" : "MimeType=" + mimeTypes + "\n");
    }
    bool Opens(const std::string& name) { return fw::HasApplicationFor(docs / name); }

    TempDir data, system, config, docs;

private:
    testfs::ScopedEnvList env_;
};

}   // namespace

TEST_F(DesktopApplicationsTest, NoApplicationsOpenNothing)
{
    for (const char* name : {"a.png", "a.txt", "a.c", "a.xyzzy"}) EXPECT_FALSE(Opens(name)) << name;
}

// Each way an application comes to open a type, and the ways it does not.
TEST_F(DesktopApplicationsTest, AssociationTable)
{
    struct Case {
        const char* what;
        // The first part of a path picks the folder: data, system or config.
        std::vector<std::pair<std::string, std::string>> files;   // (path under the temp root, text)
        std::vector<std::string> opened;                          // documents that have an application
    } cases[] = {
        {"entry's own type", {{"data/applications/view.desktop", Entry("image/png;")}}, {"a.png"}},
        {"entry in the system folder", {{"system/applications/view.desktop", Entry("image/png;")}}, {"a.png"}},
        {"a parent type", {{"system/applications/edit.desktop", Entry("text/plain;")}}, {"a.txt", "a.c"}},
        {"a nested entry id", {{"system/applications/kde/view.desktop", Entry("image/png;")}}, {"a.png"}},
        {"hidden entry", {{"data/applications/view.desktop", Entry("image/png;", "Hidden=true\n")}}, {}},
        {"entry without Exec", {{"data/applications/view.desktop", "[Desktop Entry]\nMimeType=image/png;\n"}}, {}},
        {"entry for another type", {{"data/applications/view.desktop", Entry("image/jpeg;")}}, {}},
        {"cache names it",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=view.desktop;\n"},
          {"system/applications/view.desktop", Entry("")}},
         {"a.png"}},
        {"cache names a missing entry",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=gone.desktop;\n"}},
         {}},
        {"added association",
         {{"config/mimeapps.list", "[Added Associations]\ntext/plain=note.desktop;\n"},
          {"data/applications/note.desktop", Entry("")}},
         {"a.txt", "a.c"}},
        {"default application",
         {{"config/mimeapps.list", "[Default Applications]\nimage/png=note.desktop\n"},
          {"data/applications/note.desktop", Entry("")}},
         {"a.png"}},
        {"removed association",
         {{"config/mimeapps.list", "[Removed Associations]\nimage/png=view.desktop;\n"},
          {"data/applications/view.desktop", Entry("image/png;")}},
         {}},
        {"the catch-all type opens only untyped documents",
         {{"data/applications/hex.desktop", Entry("application/octet-stream;")}},
         {"a.xyzzy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> written;
        for (const auto& [path, text] : c.files) {
            // "data/applications/view.desktop" splits into the root "data" and the rest,
            // "applications/view.desktop". A root that is neither data nor system is taken as
            // config.
            const size_t slash = path.find('/');
            const std::string root = path.substr(0, slash);
            TempDir& dir = root == "data" ? data : root == "system" ? system : config;
            const std::string rel = path.substr(slash + 1);
            // SetUp creates only the applications folders, so the kde subfolder is made here when
            // first needed. A name without a slash, such as mimeapps.list, needs no folder.
            if (const size_t sub = rel.rfind('/'); sub != std::string::npos && !dir.Exists(rel.substr(0, sub)))
                dir.Dir(rel.substr(0, sub));
            dir.File(rel, text);
            written.push_back(dir / rel);
        }
        for (const char* doc : {"a.png", "a.txt", "a.c", "a.xyzzy"}) {
            // All four documents are asked about in each case, so an association that opens too
            // much fails as well as one that opens too little. a.c follows a.txt because the type
            // database makes C source a kind of text/plain.
            const bool expected = std::find(c.opened.begin(), c.opened.end(), doc) != c.opened.end();
            EXPECT_EQ(Opens(doc), expected) << doc;
        }
        // Removes the case's files so that the next starts with no applications. The lookup must
        // notice such changes within one process: an answer kept from one case would fail a later
        // one.
        for (const std::string& p : written) std::remove(p.c_str());
    }
}
