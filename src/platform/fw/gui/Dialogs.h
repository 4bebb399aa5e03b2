#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class FolderItem;
class Window;

// The framework's one-button message box. The text is shown as plain text, line breaks
// (CR, LF or CRLF) kept; it returns when the user dismisses it.
void MsgBox(const std::string& text);

// A modal alert with up to three buttons (empty text: no button). Answers 1, 2 or 3 for
// the button pressed (1 for the default). Message and explanation are plain text.
int32_t MessageDialog(const std::string& message, const std::string& explanation, const std::string& defaultButton,
                      const std::string& cancelButton = {}, const std::string& alternateButton = {}, int32_t icon = 0);

// The file dialogs. Filter names file types ("any", "APPL", ...; several joined by ";"),
// see FileTypes in DragItem.h. Each answers the chosen item, nil when the user cancels.
class OpenDialog {
public:
    std::string Title;
    std::string PromptText;
    std::string Filter;
    Ref<FolderItem> InitialDirectory;
    bool MultiSelect = false;
    // Folders (packages among them) can be chosen as well as files: the accept button
    // chooses the selected folder, a double click opens it.
    bool CanChooseFolders = false;

    Ref<FolderItem> ShowModal();
    Ref<FolderItem> ShowModalWithin(Window& parent);
    // With MultiSelect: every chosen item (after ShowModal).
    std::vector<Ref<FolderItem>> Items;
};

class SaveAsDialog {
public:
    std::string Title;
    std::string PromptText;
    std::string SuggestedFileName;
    std::string Filter;
    Ref<FolderItem> InitialDirectory;

    Ref<FolderItem> ShowModal();
    Ref<FolderItem> ShowModalWithin(Window& parent);
};

class SelectFolderDialog {
public:
    std::string Title;
    std::string PromptText;
    Ref<FolderItem> InitialDirectory;

    Ref<FolderItem> ShowModal();
    Ref<FolderItem> ShowModalWithin(Window& parent);
};

// Shortcuts of the same dialogs.
Ref<FolderItem> GetOpenFolderItem(const std::string& filter);
Ref<FolderItem> GetSaveFolderItem(const std::string& filter, const std::string& defaultName);
Ref<FolderItem> SelectFolder();

// The colour picker: answers True and sets `c` when the user chose a colour.
bool SelectColor(Color& c, const std::string& prompt);

// Test seam: answers every dialog instead of a user. The request says what is asked;
// the answer gives the chosen paths (raw bytes; empty = cancel), the button number, or
// the colour. Without an answerer the real dialogs show.
struct DialogRequest {
    enum class Kind { Message, Alert, Open, Save, SelectFolder, Color };
    Kind kind = Kind::Message;
    std::string text;   // message text / prompt
    std::string explanation;
    std::string title;
    std::string filter;
    std::string suggestedName;
    std::vector<std::string> buttons;
    bool multiSelect = false;
    bool canChooseFolders = false;   // an open dialog that takes folders as well as files
    Color color;
};
struct DialogAnswer {
    std::vector<std::string> paths;
    int32_t button = 1;
    bool accepted = true;
    Color color;
};
using DialogAnswerer = std::function<DialogAnswer(const DialogRequest&)>;
DialogAnswerer SetDialogAnswererForTesting(DialogAnswerer answerer);   // answers the previous one

}   // namespace fw
