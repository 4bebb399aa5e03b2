#pragma once

// One file bank: a pile of references to files and folders that the user drops on it. It
// shows how many entries it holds and the icon and name of its top entry; the top entry or
// the whole pile drags out to anything that takes files; a contextual menu opens, reveals or
// inspects the top entry, reorders the pile and removes entries. A pile holds references
// only: nothing here creates, changes, moves or deletes a file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

class cFileStacks : public fw::Canvas {
public:
    cFileStacks();
    ~cFileStacks() override;

    int32_t IconSize = 0;
    int32_t TransForm = 0;   // &h4000 (selected) from a press in the icon square to MouseUp
    // Draws the drag-over frame; nothing sets it. It hides the control's DragOver event, which
    // the constructor binds through RectControl.
    bool DragOver = false;

    // Appends a usable item that is not in the pile yet; it becomes the top. No redraw.
    void AddFile(const fw::Ref<fw::FolderItem>& item);
    // Removes entry `index` (0 the bottom) when it is in range; the ones above move down.
    void RemoveFile(int32_t index);
    // The index of the top entry: the number of entries minus one (-1 for an empty pile).
    int32_t FileCount() const;
    fw::Ref<fw::FolderItem> OverFile(int32_t x, int32_t y) { return nullptr; }
    // The entry's item, resolved now (gone: nil or an item that does not exist); nil out of range.
    fw::Ref<fw::FolderItem> GetFileRef(int32_t index) const;
    bool InStack(const fw::Ref<fw::FolderItem>& item) const;
    void BringFileToFront(int32_t index) {}
    // Removes what a drag out took away, once the button is up and the point (window
    // coordinates) lies outside the pile. Nothing calls it: a drag out leaves the pile as it was.
    void DragStop(int32_t x, int32_t y);

    // Adds a drop's items in one pass: each usable item that is not in the pile and not
    // earlier in the same drop, by device and inode. Answers how many were added.
    int32_t AddFiles(const std::vector<fw::Ref<fw::FolderItem>>& items);

    // The icon square of the last paint (a Carbon rectangle), nil before the first.
    fw::Ref<fw::MemoryBlock> IconRectangle() const { return IconRect; }

protected:
    std::vector<std::string> Files;   // one alias record per entry; index 0 is the bottom
    fw::Ref<fw::MemoryBlock> IconRect;
    int32_t MLAstX = 0;
    int32_t MLAstY = 0;
    int32_t DragStarted = 0;

    void Event_Paint(const fw::Ref<fw::Graphics>& g);
    bool Event_MouseDown(int32_t x, int32_t y);
    void Event_MouseDrag(int32_t x, int32_t y);
    void Event_MouseUp(int32_t x, int32_t y);
    void Event_DropObject(const fw::Ref<fw::DragItem>& drag, int32_t action);
    void Event_Open();

private:
    // The contextual menu (steps of a contextual press); answers the MouseDown result.
    bool ContextualMenu();
    static std::string Record(const fw::Ref<fw::FolderItem>& item);
    static fw::Ref<fw::FolderItem> Resolve(const std::string& record);
};
