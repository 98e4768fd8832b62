// Value types and opaque handles shared by the host and its plug-ins.
#pragma once

#include <cstdint>

namespace sdk {

// 16.16 fixed point: the host's coordinate and size type.
using Fixed = std::int32_t;
inline constexpr Fixed kFixedOne = 0x10000;

struct FixedPoint {
    Fixed h = 0;
    Fixed v = 0;
    friend bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

// Corners in text order: top-left, top-right, bottom-left, bottom-right.
struct FixedQuad {
    FixedPoint tl, tr, bl, br;
    friend bool operator==(const FixedQuad&, const FixedQuad&) = default;
};

struct FixedRect {
    Fixed left = 0;
    Fixed top = 0;
    Fixed right = 0;
    Fixed bottom = 0;
    friend bool operator==(const FixedRect&, const FixedRect&) = default;
};

// Opaque handles. The host owns what they point to; each is released
// through the table operation that matches the one that acquired it.
using Atom = std::uint32_t;
struct DocumentRecord;
struct PageRecord;
struct PageContentRecord;
struct WordFinderRecord;
struct WordRecord;
struct StyleRecord;
struct FontRecord;
struct CabinetRecord;
struct StreamRecord;
struct CosObjectRecord;
struct NameTreeRecord;
struct BookmarkRecord;
struct ActionRecord;
struct ViewDestRecord;
struct PathRecord;
struct FileRecord;
struct CommandRecord;
struct MenubarRecord;
struct MenuRecord;
struct MenuItemRecord;
struct CursorRecord;

using Document = DocumentRecord*;
using Page = PageRecord*;
using PageContent = PageContentRecord*;
using WordFinder = WordFinderRecord*;
using Word = const WordRecord*;
using Style = const StyleRecord*;
using Font = const FontRecord*;
using Cabinet = CabinetRecord*;
using Stream = StreamRecord*;
// Document structure: valid while the document is open.
using CosObject = const CosObjectRecord*;
using NameTree = const NameTreeRecord*;
using Bookmark = const BookmarkRecord*;
using Action = const ActionRecord*;
using ViewDest = const ViewDestRecord*;
// Files: a path names an item of the file system; a file is one opened on a path.
using Path = PathRecord*;
using File = FileRecord*;
// A host command (such as "JavaScript") made ready to run once or more.
using Command = CommandRecord*;
// The viewer's menus: the one menu bar, menus, and their items. Menus and
// items are acquired references, each released once.
using Menubar = MenubarRecord*;
using Menu = MenuRecord*;
using MenuItem = MenuItemRecord*;
// A mouse cursor shape; the host owns them all.
using Cursor = const CursorRecord*;

// What the file system knows of the item a path names.
struct ItemProperties {
    bool exists = false;
    bool isFolder = false;
    std::uint64_t size = 0;  // in bytes; 0 for a folder
};

enum class FileMode : std::int32_t {
    Read = 1,
    // Creates the file or replaces it as a whole (see SupportTable::FileOpen).
    Write = 2,
};

// Folders of the current user that the host knows where to find.
enum class UserFolder : std::int32_t { ApplicationData = 0, Documents = 1 };

// Word attribute bits the plug-in reads.
inline constexpr std::uint16_t kWordWhiteSpaceFollows = 0x0800;
inline constexpr std::uint16_t kWordLastOfLine = 0x8000;

// Character slot flags.
inline constexpr std::uint16_t kSlotNotInText = 0x0040;
inline constexpr std::uint16_t kSlotSeveralUnits = 0x0080;

// Command status values.
enum class CommandStatus : std::int32_t { Ready = 0, Done = 2, Cancelled = 3, Error = 4 };

}  // namespace sdk
