// The viewer's services: progress, events, units, cursors, batch commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CommandHandler.h"
#include "CoreTable.h"
#include "HostTypes.h"
#include "ProgressMonitor.h"

namespace sdk {

// The standard cursor shown while the host is busy.
inline constexpr std::int32_t kBusyCursor = 1112;

// Units the user chose for measurements on pages.
enum class PageUnits : std::int32_t { Points = 0, Inches = 1, Millimetres = 2 };

struct ViewTable {
    static constexpr const char* kName = "AcroView";
    std::uint32_t version;
    // The monitor documents report progress to; null when the host shows none.
    const ProgressMonitor* (*GetDocProgressMonitor)();
    // Lets the user interface redraw: handles at most that many pending paint
    // and mouse events.
    void (*DispatchPendingEvents)(std::int32_t maximumPaint, std::int32_t maximumMouse);
    std::int32_t (*GetPageUnitsPreference)();
    // The host's alerts: a note with an OK button, and a question with Yes
    // and No (true for Yes). Texts in the host encoding (UTF-8).
    void (*AlertNote)(const char* message);
    bool (*AlertConfirm)(const char* message);

    // Menus. The menu bar is the host's and is never released; every menu
    // and item handle given out is a reference, released once.
    Menubar (*GetMenubar)();
    // The menu with that name anywhere in the menu bar, or null.
    Menu (*MenubarAcquireMenuByName)(Menubar menubar, const char* name);
    Menu (*MenuNew)(const char* title, const char* name);
    void (*MenuRelease)(Menu menu);
    // An item opening submenu when it is not null; the title "-" makes a separator.
    MenuItem (*MenuItemNew)(const char* title, const char* name, Menu submenu);
    void (*MenuItemRelease)(MenuItem item);
    // Called with data when the user chooses the item.
    void (*MenuItemSetExecuteProc)(MenuItem item, void (*execute)(void* data), void* data);
    // Puts the item at position, or at the end when position is past it. An
    // item belongs to one menu at a time.
    void (*MenuAddMenuItem)(Menu menu, MenuItem item, std::int32_t position);

    // Since 6.1: the host's commands, each released with CommandDestroy.
    // Null when the host has no command of that name.
    Command (*CommandNew)(Atom name);
    // The command keeps a copy of each cabinet; the caller still owns its own.
    void (*CommandSetConfig)(Command command, Cabinet cabinet);
    void (*CommandSetParams)(Command command, Cabinet cabinet);
    void (*CommandSetInputs)(Command command, Cabinet cabinet);
    // Runs the command to its end and gives a CommandStatus value. A failure
    // of the command itself is a status, not a raised error.
    CommandStatus (*CommandExecute)(Command command);
    void (*CommandDestroy)(Command command);

    // Commands that plug-ins add. A handler record stays the plug-in's and
    // must live until the host ends; registering calls its Initialize and
    // then its RegisterCommands.
    void (*RegisterCommandHandler)(Atom name, const CommandHandler* handler);
    // The global command of that name (borrowed), or null.
    Command (*FindGlobalCommand)(Atom name);
    // The host takes the command over and offers it in its command list.
    void (*RegisterGlobalCommand)(Command command);
    Atom (*CommandGetName)(Command command);
    // A cabinet the command keeps under key ("Params", "ParamsDesc",
    // "CommandState", "Results"), borrowed; with create an empty one is made
    // when missing, otherwise null. Put takes cabinet over (null removes).
    Cabinet (*CommandGetCabinet)(Command command, const char* key, bool create);
    void (*CommandPutCabinet)(Command command, const char* key, Cabinet cabinet);
    // While a batch sequence runs: the document the command works on, the
    // monitor for its progress (may be null), how much user interface the
    // command may show (CommandUIPolicy), and where it reports errors (may
    // be null).
    Document (*CommandGetDocument)(Command command);
    const ProgressMonitor* (*CommandGetProgressMonitor)(Command command);
    std::int32_t (*CommandGetUIPolicy)(Command command);
    CommandReportProc (*CommandGetReportProc)(Command command);

    // The mouse cursor.
    Cursor (*GetCursor)();
    void (*SetCursor)(Cursor cursor);
    // One of the host's standard cursors by number; null for an unknown one.
    Cursor (*GetStandardCursor)(std::int32_t id);
};
// The first AcroView version with the command entries.
inline constexpr std::uint32_t kViewTableCommandsVersion = MakeVersion(6, 1);

}  // namespace sdk
