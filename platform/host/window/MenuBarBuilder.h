// Draws the host's menu model as a Qt menu bar. Each menu is filled again
// whenever it opens, so that items plug-ins add or remove later show up;
// choosing an item runs its procedure as the model's Execute would.
#pragma once

#include <QAction>
#include <QList>
#include <QMenuBar>

#include <functional>
#include <map>
#include <string>

#include "platform/host/plugins/Menus.h"

namespace host::window {

class MenuBarBuilder {
public:
    // afterItem runs after every item of the model that was chosen, so the
    // window can show what the item's procedure changed.
    MenuBarBuilder(const MenuBar& model, std::function<void()> afterItem);

    // The window's own actions, put first in the model's menu of that name
    // ("File", "Edit", "View").
    void AddHostActions(const std::string& menuName, QList<QAction*> actions);

    // Makes one menu of the bar per menu of the model.
    void Populate(QMenuBar& bar) const;

private:
    void Fill(QMenu& menu, const std::shared_ptr<MenuNode>& node, int depth) const;

    const MenuBar& model_;
    std::function<void()> afterItem_;
    std::map<std::string, QList<QAction*>> hostActions_;
};

}  // namespace host::window
