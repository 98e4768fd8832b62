/*
 * Keeps the menu bar as a tree of menus and items, finds entries in it by name, runs an item's
 * procedure and prints the tree as text. Menus own their items and items own their submenus
 * through shared pointers, while an item's parent is a plain pointer back that Insert and the
 * menu's destructor keep right. Both searches share one walk over the tree, and Execute builds on
 * the item search.
 */
#include "platform/host/plugins/Menus.h"

#include <algorithm>
#include <functional>

#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/viewer/ViewerWindow.h"

namespace host {
namespace {

std::shared_ptr<MenuNode> NewMenu(std::string title, std::string name) {
    auto menu = std::make_shared<MenuNode>();
    menu->title = std::move(title);
    menu->name = std::move(name);
    return menu;
}

std::shared_ptr<MenuItemNode> SubmenuItem(std::string title, std::string name,
                                          std::shared_ptr<MenuNode> submenu) {
    auto item = std::make_shared<MenuItemNode>();
    item->title = std::move(title);
    item->name = std::move(name);
    item->submenu = std::move(submenu);
    return item;
}

// Visits every menu once, depth first, until visit answers true. A menu
// reached again (a submenu that holds its own ancestor) is not entered twice.
bool VisitMenus(const std::vector<std::shared_ptr<MenuNode>>& menus,
                const std::function<bool(const std::shared_ptr<MenuNode>&)>& visit,
                std::vector<const MenuNode*>& seen) {
    for (const auto& menu : menus) {
        // Menus are told apart by address, not name. The list is shared by the whole walk, so a
        // menu that opens from two places is also visited just once.
        if (std::find(seen.begin(), seen.end(), menu.get()) != seen.end()) {
            continue;
        }
        seen.push_back(menu.get());
        if (visit(menu)) {
            return true;
        }
        // The submenus are gathered only after the visit, so a whole menu is handled before
        // anything below it.
        std::vector<std::shared_ptr<MenuNode>> submenus;
        for (const auto& item : menu->items) {
            if (item->submenu != nullptr) {
                submenus.push_back(item->submenu);
            }
        }
        if (VisitMenus(submenus, visit, seen)) {
            return true;
        }
    }
    return false;
}

// Here path holds just the menus open between the root and this one, unlike the seen list of
// VisitMenus. A submenu reachable from two places is printed under both; only one that lies inside
// itself is not opened again.
void DescribeMenu(const MenuNode& menu, int depth, std::vector<const MenuNode*>& path, std::string& text) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (const auto& item : menu.items) {
        if (item->IsSeparator()) {
            text += indent + "-----\n";
            continue;
        }
        text += indent + item->title + "  [" + item->name + "]\n";
        const MenuNode* submenu = item->submenu.get();
        // The item's own line is already written, so a cyclic submenu still shows up by title and
        // name.
        if (submenu != nullptr && std::find(path.begin(), path.end(), submenu) == path.end()) {
            path.push_back(submenu);
            DescribeMenu(*submenu, depth + 1, path, text);
            path.pop_back();
        }
    }
}

// The host's own command "NewBookmark": an outline item for the active
// view's selection, or an untitled one, at the page it shows.
void NewBookmarkInActiveView(void* /*data*/) {
    if (DocumentView* view = ViewerDocuments().active()) {
        view->NewBookmark();
        CurrentViewerWindow().ShowView(*view);
    }
}

std::shared_ptr<MenuItemNode> CommandItem(std::string title, std::string name, void (*execute)(void*)) {
    auto item = std::make_shared<MenuItemNode>();
    item->title = std::move(title);
    item->name = std::move(name);
    item->execute = execute;
    return item;
}

}  // namespace

MenuNode::~MenuNode() {
    // parent is a plain pointer, and a later Insert of a surviving item would follow it into the
    // destroyed menu if it were not cleared.
    for (const auto& item : items) {
        item->parent = nullptr;
    }
}

void MenuNode::Insert(const std::shared_ptr<MenuItemNode>& item, std::int32_t position) {
    // The item leaves its old menu before the count is taken, which matters when it moves within
    // the same menu: with three items, count is then 2, and position 3 ends up as 2, the end.
    if (item->parent != nullptr) {
        auto& siblings = item->parent->items;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    }
    const auto count = static_cast<std::int32_t>(items.size());
    // A negative position also means the end. In a menu of three other items, -1 and 7 both become
    // 3, while 0 puts the item first.
    const std::int32_t at = position < 0 || position > count ? count : position;
    items.insert(items.begin() + at, item);
    item->parent = this;
}

MenuBar::MenuBar() {
    Reset();
}

void MenuBar::Reset() {
    auto help = NewMenu("Help", "Help");
    help->Insert(
        SubmenuItem("Plug-in Help", "UsingExtensionsItem", NewMenu("Plug-in Help", "UsingExtensions")), -1);
    help->Insert(
        SubmenuItem("About Plug-ins", "AboutExtensionsItem", NewMenu("About Plug-ins", "AboutExtensions")),
        -1);
    auto edit = NewMenu("Edit", "Edit");
    edit->Insert(CommandItem("New Bookmark", std::string(kNewBookmarkItem), NewBookmarkInActiveView), -1);
    // The assignment replaces the whole list at once. An old menu that is still held elsewhere
    // lives on, but is no longer reachable from the bar.
    menus_ = {NewMenu("File", "File"), edit, NewMenu("View", "View"), NewMenu("Plug-ins", "Extensions"),
              help};
}

std::shared_ptr<MenuNode> MenuBar::FindMenu(std::string_view name) const {
    std::shared_ptr<MenuNode> found;
    std::vector<const MenuNode*> seen;
    // The first match in walking order wins, so with duplicate names a menu nested under File is
    // found before one under Edit.
    VisitMenus(
        menus_,
        [&](const std::shared_ptr<MenuNode>& menu) {
            if (menu->name == name) {
                found = menu;
            }
            return found != nullptr;
        },
        seen);
    return found;
}

std::shared_ptr<MenuItemNode> MenuBar::FindItem(std::string_view name) const {
    std::shared_ptr<MenuItemNode> found;
    std::vector<const MenuNode*> seen;
    VisitMenus(
        menus_,
        [&](const std::shared_ptr<MenuNode>& menu) {
            // A menu's own items are all compared before those of its submenus.
            for (const auto& item : menu->items) {
                if (item->name == name) {
                    found = item;
                    return true;
                }
            }
            return false;
        },
        seen);
    return found;
}

bool MenuBar::Execute(std::string_view itemName) const {
    // The local shared pointer keeps the item alive while its procedure runs, even if that
    // procedure removes the item or resets the bar.
    const std::shared_ptr<MenuItemNode> item = FindItem(itemName);
    // Items made by SubmenuItem have no procedure, so choosing one gives false.
    if (item == nullptr || item->execute == nullptr) {
        return false;
    }
    item->execute(item->data);
    return true;
}

std::string MenuBar::Describe() const {
    std::string text;
    for (const auto& menu : menus_) {
        text += menu->title + "  [" + menu->name + "]\n";
        // The path starts with the menu itself, so a submenu leading back to it is not opened.
        std::vector<const MenuNode*> path{menu.get()};
        DescribeMenu(*menu, 1, path, text);
    }
    return text;
}

}  // namespace host
