#pragma once

// What the file list tests share: the application shell's part (an Edit menu with Select All,
// the file types drops name), a window holding one list laid out like the delete window's,
// and a folder of real files with distinct sizes.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/FolderList.h"
#include "controls/ListFiles.h"
#include "core/CarbonModule.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "support/FileFixture.h"

namespace listtest {

class ListApp : public fw::Application {};

// A window of a given size that holds the controls the test adds.
class ListWindow : public fw::Window {
public:
    ListWindow(int32_t width, int32_t height) : width_(width), height_(height) { Construct(); }

protected:
    void Layout() override
    {
        Width = width_;
        Height = height_;
        Title = "Files";
    }

private:
    int32_t width_, height_;
};

// The list's place in its window.
constexpr int32_t kListLeft = 10;
constexpr int32_t kListTop = 10;

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ListApp>();
        auto bar = fw::New<fw::MenuBar>();
        auto edit = fw::New<fw::MenuItem>("Edit");
        edit->Name = "EditMenu";
        auto selectAll = fw::New<fw::MenuItem>("Select All");
        selectAll->Name = "EditSelectAll";
        selectAll->KeyboardShortcut = "Cmd+A";
        edit->Append(selectAll);
        bar->Append(edit);
        app->MenuBar = bar;
        for (const char* type : {"APPL", "PrefsFile", "TextFile"})
            if (!fw::FileTypes::Known(type)) fw::FileTypes::Define(type, type, "TRVX", {});
        aqua = CarbonModule::IsOSX;
        CarbonModule::SetAquaVar();
        window = fw::New<ListWindow>(760, 420);
    }
    void TearDown() override
    {
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto w = fw::WindowAt(i)) w->Close();
        QCoreApplication::processEvents();
        app.reset();
        CarbonModule::IsOSX = aqua;
    }

    // A flat list laid out like the delete window's: five columns with a heading, several
    // rows selectable, no sort column, dragging off until a press allows it.
    fw::Ref<ListFiles> DeleteStyleList(int32_t width = 700, int32_t height = 380)
    {
        auto list = fw::New<ListFiles>();
        list->Left = kListLeft;
        list->Top = kListTop;
        list->Width = width;
        list->Height = height;
        list->ColumnCount = 5;
        list->ColumnWidths = "220,110,110,50,180";
        list->HasHeading = true;
        list->SetHeading(-1, "Name\tDate Created\tDate Modified\tSize\tKind");
        list->SelectionType = fw::Listbox::kSelectionMultiple;
        list->EnableDrag = false;
        list->DefaultRowHeight = 18;
        window->AddControl(list);
        return list;
    }

    fw::Ref<ListFolders> FolderTree(int32_t width = 360, int32_t height = 380)
    {
        auto tree = fw::New<ListFolders>();
        tree->Left = kListLeft;
        tree->Top = kListTop;
        tree->Width = width;
        tree->Height = height;
        tree->DefaultRowHeight = 18;
        window->AddControl(tree);
        return tree;
    }

    // The raw path of each row's file ("<nil>" for none).
    static std::vector<std::string> RowPaths(ABetterListbox& list)
    {
        std::vector<std::string> paths;
        for (int32_t row = 0; row < list.ListCount(); ++row) {
            fw::Ref<fw::FolderItem> f = list.GetFileRef(row);
            paths.push_back(f ? f->NativePath() : "<nil>");
        }
        return paths;
    }
    // The name of each row's file.
    static std::vector<std::string> RowNames(ABetterListbox& list)
    {
        std::vector<std::string> names;
        for (int32_t row = 0; row < list.ListCount(); ++row) {
            fw::Ref<fw::FolderItem> f = list.GetFileRef(row);
            names.push_back(f ? f->Name() : "<nil>");
        }
        return names;
    }
    static std::vector<int32_t> SelectedRows(ABetterListbox& list)
    {
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < list.ListCount(); ++row)
            if (list.Selected(row)) rows.push_back(row);
        return rows;
    }

    std::unique_ptr<ListApp> app;
    bool aqua = false;
    fw::Ref<ListWindow> window;
    testfs::TempDir dir;
};

}   // namespace listtest
