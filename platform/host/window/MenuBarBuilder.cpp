/*
 * Turns the menu model into Qt menus, with the window's own actions ahead of the model's items.
 * Populate makes the top-level menus and fills them once; after that each opening calls Fill,
 * which empties the menu and rebuilds it with its submenus. The connections hold the model's nodes
 * weakly but the builder by a bare pointer, so the builder must live as long as its menus can be
 * used.
 */
#include "platform/host/window/MenuBarBuilder.h"

#include <QMenu>

namespace host::window {
namespace {

// A submenu that holds its own ancestor is not followed past this depth.
constexpr int kMaxDepth = 16;

}  // namespace

MenuBarBuilder::MenuBarBuilder(const MenuBar& model, std::function<void()> afterItem)
    : model_(model), afterItem_(std::move(afterItem)) {}

void MenuBarBuilder::AddHostActions(const std::string& menuName, QList<QAction*> actions) {
    hostActions_[menuName] = std::move(actions);
}

void MenuBarBuilder::Populate(QMenuBar& bar) const {
    bar.clear();
    for (const std::shared_ptr<MenuNode>& node : model_.menus()) {
        QMenu* menu = bar.addMenu(QString::fromStdString(node->title));
        menu->setObjectName(QString::fromStdString(node->name));
        Fill(*menu, node, 0);
        // Filled again as it opens, so that it shows the model as it is then.
        const std::weak_ptr<MenuNode> weak = node;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, weak] {
            if (const std::shared_ptr<MenuNode> current = weak.lock()) {
                Fill(*menu, current, 0);
            }
        });
    }
}

void MenuBarBuilder::Fill(QMenu& menu, const std::shared_ptr<MenuNode>& node, int depth) const {
    // Actions of the window belong to it and outlive the menu's filling.
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        if (action->parent() == &menu) {
            action->deleteLater();
        }
    }
    // A submenu's entry is a child of the submenu itself, so the loop above only detaches it, and
    // the submenu is deleted here.
    for (QMenu* submenu : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        submenu->deleteLater();
    }
    // Only top-level menus are looked up, so a submenu named File gets no window actions.
    if (depth == 0) {
        if (const auto own = hostActions_.find(node->name); own != hostActions_.end()) {
            menu.addActions(own->second);
            if (!node->items.empty()) {
                menu.addSeparator();
            }
        }
    }
    for (const std::shared_ptr<MenuItemNode>& item : node->items) {
        if (item->IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        const QString title = QString::fromStdString(item->title);
        if (item->submenu != nullptr) {
            QMenu* submenu = menu.addMenu(title);
            submenu->setObjectName(QString::fromStdString(item->name));
            // Levels 0 to 16 are filled; a submenu made at level 16 stays empty, which ends a
            // cycle.
            if (depth < kMaxDepth) {
                Fill(*submenu, item->submenu, depth + 1);
            }
            continue;
        }
        QAction* action = menu.addAction(title);
        action->setObjectName(QString::fromStdString(item->name));
        action->setEnabled(item->execute != nullptr);
        const std::weak_ptr<MenuItemNode> weak = item;
        QObject::connect(action, &QAction::triggered, &menu, [this, weak] {
            // The item may have left the model since the menu was filled.
            const std::shared_ptr<MenuItemNode> current = weak.lock();
            // The locked pointer also keeps the item alive while its procedure runs, even if that
            // removes it from the model.
            if (current == nullptr || current->execute == nullptr) {
                return;
            }
            current->execute(current->data);
            if (afterItem_) {
                afterItem_();
            }
        });
    }
}

}  // namespace host::window
