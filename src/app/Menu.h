#pragma once

// The application's one menu bar: eight menus (File, Edit, View, Go, Favorites, Tools, Window,
// Help), every item addressed by name. The application object installs it at start-up; the
// windows and controls reach its items through core/MenuAccessors.h.

#include <string>
#include <vector>

#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Ref.h"

class Menu : public fw::MenuBar {
public:
    // Builds the eight menus, in bar order.
    virtual void Constructor();
    virtual void Untitled1();   // File
    virtual void Untitled2();   // Edit
    virtual void Untitled3();   // View
    virtual void Untitled4();   // Go
    virtual void Untitled5();   // Favorites
    virtual void Untitled6();   // Tools
    virtual void Untitled7();   // Window
    virtual void Untitled8();   // Help

    void Constructed() override { Constructor(); }

    enum class ItemClass { Item, Apple, Prefs, Quit };
    struct Row {
        ItemClass cls;
        const char* name;
        std::string text;
        const char* shortcut;   // "" for none
        bool autoEnable;
        const char* submenuOf;   // the parent item inside this menu, nullptr for the menu itself
    };

private:
    void BuildMenu(const char* menuName, const std::string& title, bool autoEnable, std::initializer_list<Row> rows);
    void BuildMenu(const char* menuName, const std::string& title, bool autoEnable, const std::vector<Row>& rows);
};

// The shared bar, made and built on the first call; it lives until the program ends.
fw::Ref<class Menu> Menu();
