#pragma once

// The preview panel that stands in for the system's Quick Look: one window showing the given
// items one at a time (images scaled to fit, the head of a text file, otherwise a large icon
// with the name, size and kind). Paths are raw bytes; no program is started.

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace finder {

class PreviewWindow {
public:
    // Shows the panel with these items (the first one shown); an empty list closes it.
    static void Show(const std::vector<std::string>& paths);
    static void Close();
    static bool IsOpen();
    // What the panel shows now, for tests: "image", "text", "icon" or "" when closed,
    // and the plain text it shows (the text head, or name/size/kind lines).
    static std::string ShownKind();
    static std::string ShownText();
    static std::vector<std::string> ShownPaths();
    static void ShowIndex(int index);   // another of the items
    static QWidget* Widget();           // nil when closed
};

}   // namespace finder
