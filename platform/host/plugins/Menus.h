// The viewer's menus: a menu bar of named menus, each a list of items; an
// item runs a plug-in's procedure, opens a submenu, or separates groups.
// The model works without a display; a window draws it when there is one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/OwnedHandles.h"
#include "platform/sdk/HostTypes.h"

namespace host {

struct MenuNode;

struct MenuItemNode {
    std::string title;
    std::string name;
    std::shared_ptr<MenuNode> submenu;
    void (*execute)(void* data) = nullptr;
    void* data = nullptr;
    // The menu holding the item, while it is in one.
    MenuNode* parent = nullptr;

    bool IsSeparator() const { return title == "-"; }
};

struct MenuNode {
    MenuNode() = default;
    // Items that outlive their menu belong to none.
    ~MenuNode();
    MenuNode(const MenuNode&) = delete;
    MenuNode& operator=(const MenuNode&) = delete;

    std::string title;
    std::string name;
    std::vector<std::shared_ptr<MenuItemNode>> items;

    // Puts the item at position, or at the end when position is past it,
    // taking it out of the menu it was in.
    void Insert(const std::shared_ptr<MenuItemNode>& item, std::int32_t position);
};

// The host's own item adding an outline item to the active document.
inline constexpr std::string_view kNewBookmarkItem = "NewBookmark";

class MenuBar {
public:
    // The host's own menus: File, Edit (with NewBookmark), View, Extensions
    // and Help, whose items open the submenus UsingExtensions and
    // AboutExtensions.
    MenuBar();

    const std::vector<std::shared_ptr<MenuNode>>& menus() const { return menus_; }

    // Searched through the menus and, depth first, their submenus.
    std::shared_ptr<MenuNode> FindMenu(std::string_view name) const;
    std::shared_ptr<MenuItemNode> FindItem(std::string_view name) const;

    // Chooses the item as a user would; false when there is no such item or
    // it runs nothing.
    bool Execute(std::string_view itemName) const;

    // The tree as indented text: one line per menu and item, with its name.
    std::string Describe() const;

    // Back to the host's own menus.
    void Reset();

private:
    std::vector<std::shared_ptr<MenuNode>> menus_;
};

MenuBar& Menubar();

// The menus and items plug-ins hold as handles.
OwnedHandles<sdk::MenuRecord>& MenuHandles();
OwnedHandles<sdk::MenuItemRecord>& MenuItemHandles();

}  // namespace host

namespace sdk {
struct MenuRecord {
    std::shared_ptr<host::MenuNode> menu;
};
struct MenuItemRecord {
    std::shared_ptr<host::MenuItemNode> item;
};
}  // namespace sdk
