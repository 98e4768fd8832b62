// The host's menus as the plug-in uses them: references to menus and items
// that are released when they go.
#pragma once

#include <string>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

class CHostMenuItem;

// Items are appended at this position, which is past the end of any menu.
inline constexpr std::int32_t kAppendPosition = 9999;

class CHostMenu {
public:
    // The menu of that name in the host's menu bar; empty when there is none.
    static CHostMenu FromMenubar(const char* name);
    // A new menu, for use as a submenu.
    CHostMenu(const std::string& title, const std::string& name);

    explicit operator bool() const { return static_cast<bool>(menu_); }
    sdk::Menu Handle() const { return menu_.Get(); }

    void Append(const CHostMenuItem& item) const;

private:
    explicit CHostMenu(sdk::Menu menu) : menu_(menu) {}
    static void Release(sdk::Menu menu) noexcept;

    CHostHandle<sdk::Menu, &Release> menu_;
};

class CHostMenuItem {
public:
    using ExecuteProc = void (*)(void* data);

    // An item running execute (may be null), or opening submenu when one is given.
    CHostMenuItem(const std::string& title, const std::string& name, ExecuteProc execute,
                  const CHostMenu* submenu = nullptr);

    sdk::MenuItem Handle() const { return item_.Get(); }

private:
    static void Release(sdk::MenuItem item) noexcept;

    CHostHandle<sdk::MenuItem, &Release> item_;
};

}  // namespace lintel
