// The viewer services: progress, events, alerts, menus, the host's commands
// and the cursor.
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/host/base/Host.h"
#include "platform/host/base/OwnedHandles.h"
#include "platform/host/cabinet/CabinetHandles.h"
#include "platform/host/plugins/Commands.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/plugins/TableEntry.h"
#include "platform/host/plugins/TableInstances.h"
#include "platform/sdk/HostError.h"

namespace sdk {
// sdk::Cursor is a pointer to this record. A cursor is recognised by its address when it is set,
// and by its id when it is asked for.
struct CursorRecord {
    std::int32_t id;
};
}  // namespace sdk

namespace host {
namespace {

void AlertNote(const char* message) {
    // A null message becomes empty text, since a std::string must not be built from a null
    // pointer. Without an installed alertNote the text goes to the error stream, so a run without
    // a window still shows it.
    const std::string text = message != nullptr ? message : "";
    if (ViewerState().alertNote) {
        ViewerState().alertNote(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

bool AlertConfirm(const char* message) {
    const std::string text = message != nullptr ? message : "";
    // With nobody to ask, the answer is no, so a plug-in does not go ahead with something that was
    // never confirmed.
    return ViewerState().alertConfirm ? ViewerState().alertConfirm(text) : false;
}

// ---- Menus ----

std::string_view RequiredText(const char* text) {
    if (text == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "a menu needs a title and a name");
    }
    return text;
}

MenuNode& MenuOf(sdk::Menu menu) {
    // A menu handle is a record that holds a share of the node. It is looked up among the handles
    // given out before it is read, so one already released is refused.
    if (menu == nullptr || !MenuHandles().Contains(menu)) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a menu the caller holds");
    }
    return *menu->menu;
}

MenuItemNode& MenuItemOf(sdk::MenuItem item) {
    if (item == nullptr || !MenuItemHandles().Contains(item)) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a menu item the caller holds");
    }
    return *item->item;
}

// Makes a new handle on each call, even for a menu that already has one. Each handle must be
// released separately, and releasing it gives up only that share of the node: a menu that sits in
// the menu bar stays there.
sdk::Menu AcquireMenu(std::shared_ptr<MenuNode> menu) {
    return MenuHandles().Adopt(std::make_unique<sdk::MenuRecord>(sdk::MenuRecord{std::move(menu)}));
}

// The handle is the address of the host's one menu bar. It is borrowed, so there is nothing to
// release, and entries check it by comparing addresses.
sdk::Menubar GetMenubar() {
    return reinterpret_cast<sdk::Menubar>(&Menubar());
}

sdk::Menu MenubarAcquireMenuByName(sdk::Menubar menubar, const char* name) {
    if (menubar != GetMenubar()) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not the host's menu bar");
    }
    std::shared_ptr<MenuNode> menu = Menubar().FindMenu(RequiredText(name));
    // An unknown name is an ordinary answer and gives null, while a null name or a foreign menu
    // bar raises an error.
    return menu != nullptr ? AcquireMenu(std::move(menu)) : nullptr;
}

sdk::Menu MenuNew(const char* title, const char* name) {
    auto menu = std::make_shared<MenuNode>();
    menu->title = RequiredText(title);
    menu->name = RequiredText(name);
    return AcquireMenu(std::move(menu));
}

void MenuRelease(sdk::Menu menu) {
    // Called only for its check: a null handle or a second release raises an error before Take is
    // reached.
    MenuOf(menu);
    MenuHandles().Take(menu);
}

sdk::MenuItem MenuItemNew(const char* title, const char* name, sdk::Menu submenu) {
    auto item = std::make_shared<MenuItemNode>();
    item->title = RequiredText(title);
    item->name = RequiredText(name);
    if (submenu != nullptr) {
        MenuOf(submenu);
        // The item shares the submenu's node, not its handle, so the caller may release the
        // submenu handle afterwards and the item keeps the menu alive.
        item->submenu = submenu->menu;
    }
    return MenuItemHandles().Adopt(
        std::make_unique<sdk::MenuItemRecord>(sdk::MenuItemRecord{std::move(item)}));
}

void MenuItemRelease(sdk::MenuItem item) {
    MenuItemOf(item);
    MenuItemHandles().Take(item);
}

void MenuItemSetExecuteProc(sdk::MenuItem item, void (*execute)(void*), void* data) {
    // The procedure is kept on the node, so it works through every handle to the same item and
    // outlives the release of this one. The data pointer is stored as it is and must stay valid
    // for as long as the item can be run.
    MenuItemNode& node = MenuItemOf(item);
    node.execute = execute;
    node.data = data;
}

void MenuAddMenuItem(sdk::Menu menu, sdk::MenuItem item, std::int32_t position) {
    // Checks the item before item->item is read on the next line. The menu gets a share of the
    // node; both handles remain the caller's to release.
    MenuItemOf(item);
    MenuOf(menu).Insert(item->item, position);
}

// ---- Commands ----

sdk::CommandRecord& CommandOf(sdk::Command command) {
    return Commands().Record(command);
}

std::string_view CabinetKey(const char* key) {
    if (key == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "null cabinet key");
    }
    return key;
}

// Raises an error for a name that is not an atom, which RegisterCommandHandler needs. CommandNew
// and FindGlobalCommand look the text up themselves, because they answer null in that case.
std::string NameOf(sdk::Atom name) {
    const char* text = CoreTable().AtomGetString(name);
    if (text == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "not an atom");
    }
    return text;
}

sdk::Command CommandNew(sdk::Atom name) {
    const char* text = CoreTable().AtomGetString(name);
    return text != nullptr ? Commands().Create(text) : nullptr;
}

// Pointer values a cabinet owns are not copied (Cabinet::Clone), so the
// caller's cabinet stays the only owner of what it holds.
void CommandSetConfig(sdk::Command command, sdk::Cabinet cabinet) {
    CommandOf(command).Put(kConfigCabinet, CabinetOf(cabinet).Clone());
}

void CommandSetParams(sdk::Command command, sdk::Cabinet cabinet) {
    sdk::CommandRecord& record = CommandOf(command);
    // Unlike the configuration and the inputs, the parameters are not put into the record here:
    // the command's behaviour reads them from the caller's cabinet. Only the status Error is
    // raised as an error; any other status passes without notice.
    const sdk::CommandStatus status = record.behaviour->SetParams(command, CabinetOf(cabinet));
    if (status == sdk::CommandStatus::Error) {
        throw sdk::HostError(sdk::kErrorGeneral, "the command refused its parameters");
    }
}

void CommandSetInputs(sdk::Command command, sdk::Cabinet cabinet) {
    CommandOf(command).Put(kInputsCabinet, CabinetOf(cabinet).Clone());
}

sdk::CommandStatus CommandExecute(sdk::Command command) {
    // The status goes back to the caller unchanged, even when it is Error, so the caller has to
    // look at it. CommandSetParams returns nothing and raises instead.
    return CommandOf(command).behaviour->Execute(command);
}

void CommandDestroy(sdk::Command command) {
    Commands().Destroy(command);
}

void RegisterCommandHandler(sdk::Atom name, const sdk::CommandHandler* handler) {
    Commands().RegisterHandler(NameOf(name), handler);
}

sdk::Command FindGlobalCommand(sdk::Atom name) {
    const char* text = CoreTable().AtomGetString(name);
    return text != nullptr ? Commands().FindGlobal(text) : nullptr;
}

void RegisterGlobalCommand(sdk::Command command) {
    Commands().AddGlobal(command);
}

sdk::Atom CommandGetName(sdk::Command command) {
    return CoreTable().AtomFromString(CommandOf(command).name.c_str());
}

sdk::Cabinet CommandGetCabinet(sdk::Command command, const char* key, bool create) {
    sdk::CommandRecord& record = CommandOf(command);
    const std::string_view name = CabinetKey(key);
    // Obtain gives a reference, so with create there is a cabinet to return; Find may give null,
    // which tells the caller that the key has no cabinet.
    Cabinet* cabinet = create ? &record.Obtain(name) : record.Find(name);
    return cabinet != nullptr ? ToCabinetHandle(cabinet) : nullptr;
}

// Takes the cabinet over from the caller, where CommandSetConfig and CommandSetInputs clone it. A
// null cabinet removes the entry under the key.
void CommandPutCabinet(sdk::Command command, const char* key, sdk::Cabinet cabinet) {
    sdk::CommandRecord& record = CommandOf(command);
    const std::string_view name = CabinetKey(key);
    if (cabinet == nullptr) {
        record.cabinets.Remove(name);
        return;
    }
    // The command and the key have been checked by now, so an error in either leaves the cabinet
    // with the caller. After this line the caller's handle must no longer be used.
    std::unique_ptr<Cabinet> taken = TakeOwnedCabinet(cabinet);
    record.Put(name, std::move(*taken));
}

sdk::Document CommandGetDocument(sdk::Command command) {
    return CommandOf(command).document;
}

const sdk::ProgressMonitor* CommandGetProgressMonitor(sdk::Command command) {
    return CommandOf(command).monitor;
}

std::int32_t CommandGetUIPolicy(sdk::Command command) {
    return static_cast<std::int32_t>(CommandOf(command).uiPolicy);
}

sdk::CommandReportProc CommandGetReportProc(sdk::Command command) {
    return CommandOf(command).report;
}

// ---- Cursors ----

struct CursorShapes {
    sdk::CursorRecord arrow{0};
    sdk::CursorRecord busy{sdk::kBusyCursor};
    // Points into the same object, so a CursorShapes must not be copied: the copy's current would
    // still point at the arrow of the first. Cursors() therefore hands out a reference to its
    // single instance.
    sdk::Cursor current = &arrow;
};

CursorShapes& Cursors() {
    static CursorShapes shapes;
    return shapes;
}

// An id other than these two gives null, which SetCursor would refuse, so a caller must test the
// result before setting it.
sdk::Cursor GetStandardCursor(std::int32_t id) {
    if (id == Cursors().arrow.id) {
        return &Cursors().arrow;
    }
    return id == Cursors().busy.id ? &Cursors().busy : nullptr;
}

void SetCursor(sdk::Cursor cursor) {
    // Compares addresses, not ids: null and a record made elsewhere with a matching id are both
    // refused. The current cursor thus points at one of the two shapes here.
    if (cursor != &Cursors().arrow && cursor != &Cursors().busy) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a cursor of the host");
    }
    Cursors().current = cursor;
}

// Names the wrapped form of a function, so that a Failure or a lack of memory inside it leaves the
// table as sdk::HostError.
template <auto Function>
constexpr auto Entry = &TableEntry<Function>::Call;

}  // namespace

const sdk::ViewTable& ViewTableInstance() {
    // The entries are named in the order in which sdk::ViewTable declares its fields, as C++
    // requires; a new entry must go in at its declared place.
    static const sdk::ViewTable table{
        .version = sdk::kViewTableCommandsVersion,
        .GetDocProgressMonitor = [] { return ViewerState().progressMonitor; },
        // Without a display there is nothing to redraw.
        .DispatchPendingEvents = [](std::int32_t, std::int32_t) {},
        .GetPageUnitsPreference = [] { return static_cast<std::int32_t>(ViewerState().pageUnits); },
        .AlertNote = AlertNote,
        .AlertConfirm = AlertConfirm,
        .GetMenubar = GetMenubar,
        .MenubarAcquireMenuByName = Entry<MenubarAcquireMenuByName>,
        .MenuNew = Entry<MenuNew>,
        .MenuRelease = Entry<MenuRelease>,
        .MenuItemNew = Entry<MenuItemNew>,
        .MenuItemRelease = Entry<MenuItemRelease>,
        .MenuItemSetExecuteProc = Entry<MenuItemSetExecuteProc>,
        .MenuAddMenuItem = Entry<MenuAddMenuItem>,
        .CommandNew = Entry<CommandNew>,
        .CommandSetConfig = Entry<CommandSetConfig>,
        .CommandSetParams = Entry<CommandSetParams>,
        .CommandSetInputs = Entry<CommandSetInputs>,
        .CommandExecute = Entry<CommandExecute>,
        .CommandDestroy = Entry<CommandDestroy>,
        .RegisterCommandHandler = Entry<RegisterCommandHandler>,
        .FindGlobalCommand = Entry<FindGlobalCommand>,
        .RegisterGlobalCommand = Entry<RegisterGlobalCommand>,
        .CommandGetName = Entry<CommandGetName>,
        .CommandGetCabinet = Entry<CommandGetCabinet>,
        .CommandPutCabinet = Entry<CommandPutCabinet>,
        .CommandGetDocument = Entry<CommandGetDocument>,
        .CommandGetProgressMonitor = Entry<CommandGetProgressMonitor>,
        .CommandGetUIPolicy = Entry<CommandGetUIPolicy>,
        .CommandGetReportProc = Entry<CommandGetReportProc>,
        .GetCursor = [] { return Cursors().current; },
        .SetCursor = Entry<SetCursor>,
        .GetStandardCursor = GetStandardCursor,
    };
    return table;
}

}  // namespace host
