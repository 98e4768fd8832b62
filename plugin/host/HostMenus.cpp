/*
 * Builds menus and items through the host's view table and holds each in a wrapper that releases
 * it. A submenu is made first, then the item that opens it, and Append places an item in a menu.
 */
#include "plugin/host/HostMenus.h"

#include <utility>

#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

const sdk::ViewTable& View() {
    return *Host().view;
}

}  // namespace

CHostMenu CHostMenu::FromMenubar(const char* name) {
    // A null menu is wrapped as it is, so test the result before appending to it.
    return CHostMenu(View().MenubarAcquireMenuByName(View().GetMenubar(), name));
}

CHostMenu::CHostMenu(const std::string& title, const std::string& name)
    : menu_(View().MenuNew(title.c_str(), name.c_str())) {}

void CHostMenu::Release(sdk::Menu menu) noexcept {
    HostErrorFrame([menu] { View().MenuRelease(menu); });
}

void CHostMenu::Append(const CHostMenuItem& item) const {
    // The wrapper keeps its own reference to the item and still releases it when it goes.
    View().MenuAddMenuItem(menu_.Get(), item.Handle(), kAppendPosition);
}

CHostMenuItem::CHostMenuItem(const std::string& title, const std::string& name, ExecuteProc execute,
                             const CHostMenu* submenu)
    : item_(
          View().MenuItemNew(title.c_str(), name.c_str(), submenu != nullptr ? submenu->Handle() : nullptr)) {
    // Should this raise, the item is given back as the half-made object goes.
    if (execute != nullptr) {
        View().MenuItemSetExecuteProc(item_.Get(), execute, nullptr);
    }
}

void CHostMenuItem::Release(sdk::MenuItem item) noexcept {
    HostErrorFrame([item] { View().MenuItemRelease(item); });
}

}  // namespace lintel
