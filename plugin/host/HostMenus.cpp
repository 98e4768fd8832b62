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
    return CHostMenu(View().MenubarAcquireMenuByName(View().GetMenubar(), name));
}

CHostMenu::CHostMenu(const std::string& title, const std::string& name)
    : menu_(View().MenuNew(title.c_str(), name.c_str())) {}

CHostMenu::~CHostMenu() {
    Release();
}

CHostMenu::CHostMenu(CHostMenu&& other) noexcept : menu_(std::exchange(other.menu_, nullptr)) {}

CHostMenu& CHostMenu::operator=(CHostMenu&& other) noexcept {
    if (this != &other) {
        Release();
        menu_ = std::exchange(other.menu_, nullptr);
    }
    return *this;
}

void CHostMenu::Release() noexcept {
    if (menu_ != nullptr) {
        HostErrorFrame([this] { View().MenuRelease(menu_); });
        menu_ = nullptr;
    }
}

void CHostMenu::Append(const CHostMenuItem& item) const {
    View().MenuAddMenuItem(menu_, item.Handle(), kAppendPosition);
}

CHostMenuItem::CHostMenuItem(const std::string& title, const std::string& name, ExecuteProc execute,
                             const CHostMenu* submenu)
    : item_(
          View().MenuItemNew(title.c_str(), name.c_str(), submenu != nullptr ? submenu->Handle() : nullptr)) {
    if (execute == nullptr) {
        return;
    }
    try {
        View().MenuItemSetExecuteProc(item_, execute, nullptr);
    } catch (...) {
        HostErrorFrame([this] { View().MenuItemRelease(item_); });
        throw;
    }
}

CHostMenuItem::~CHostMenuItem() {
    HostErrorFrame([this] { View().MenuItemRelease(item_); });
}

}  // namespace lintel
