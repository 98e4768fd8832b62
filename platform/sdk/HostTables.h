// The host's function tables. A plug-in asks the Core table for every other
// table by name and minimum version; each table starts with its version.
// Any operation may raise sdk::HostError unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostTypes.h"

namespace sdk {

constexpr std::uint32_t MakeVersion(std::uint32_t major, std::uint32_t minor) {
    return (major << 16) | minor;
}

struct CoreTable {
    static constexpr const char* kName = "Core";
    std::uint32_t version;
    // The table with that name at that version or later; null when the host has none.
    const void* (*GetTable)(const char* name, std::uint32_t minimumVersion);
    // The version of a table the host offers, 0 when it offers none.
    std::uint32_t (*GetTableVersion)(const char* name);
    // The plug-in interface version the host provides.
    std::uint32_t (*GetHostVersion)();
    Atom (*AtomFromString)(const char* text);
    const char* (*AtomGetString)(Atom atom);
    // Host memory: blocks the host and a plug-in both may hold on to. A
    // block is zero-filled; null when the memory is not there.
    void* (*MemoryAllocate)(std::size_t size);
    void (*MemoryFree)(void* block);
};

struct SupportTable {
    static constexpr const char* kName = "AcroSupport";
    std::uint32_t version;
    double (*FixedToDouble)(Fixed value);
    Fixed (*DoubleToFixed)(double value);

    // Paths on the default file system; each is released with PathRelease.
    // From 8-bit text in the host encoding (UTF-8): the "Cstring" kind.
    Path (*PathFromText)(const char* text);
    // From a host text path, UTF-16: the "ASTextPath" kind.
    Path (*PathFromTextPath)(const char16_t* text, std::size_t length);
    void (*PathRelease)(Path path);
    // A missing item gives exists false; raises when the item cannot be examined.
    ItemProperties (*PathGetItemProperties)(Path path);
    // Creates the folder, and with createParents the folders above it that
    // are missing. A folder that is already there is no error.
    void (*CreateFolder)(Path path, bool createParents);

    // Read: the file must exist. Write: creates the file or replaces it. What
    // is written goes to a temporary file beside it, which takes the file's
    // place only when FileClose succeeds, so an earlier file is never left
    // half-written.
    File (*FileOpen)(Path path, FileMode mode);
    // Commits what was written; raises when that fails (or an earlier write
    // did), leaving an earlier file as it was. The handle is gone either way.
    void (*FileClose)(File file);
    // Closes without committing: for a writer that gives up.
    void (*FileDiscard)(File file);
    // A stream at the file's current position, closed with ExtraTable's
    // StreamClose. Reading or writing it after the file is closed raises.
    Stream (*FileStreamOpen)(File file);

    // The path of a user folder in the host encoding, created first when
    // create is set; same buffer contract as ModelTable::DocGetPathText.
    // Raises when the folder cannot be found or created.
    std::size_t (*GetUserFolder)(UserFolder folder, bool create, char* buffer, std::size_t size);
};

enum class CosType : std::int32_t {
    Null = 0,
    Boolean,
    Integer,
    Real,
    Name,
    String,
    Array,
    Dictionary,
    Stream,
};

struct CosTable {
    static constexpr const char* kName = "Cos";
    std::uint32_t version;
    // A null handle is the null object.
    CosType (*ObjGetType)(CosObject object);
    // The entry under key; null when missing or when object is not a dictionary.
    CosObject (*DictGet)(CosObject object, const char* key);
    // A name, or a string decoded from the PDF text encodings, as UTF-8; same
    // buffer contract as ModelTable::DocGetPathText. Empty for other kinds.
    std::size_t (*ObjGetText)(CosObject object, char* buffer, std::size_t size);
    std::int32_t (*ObjGetInteger)(CosObject object);
    std::int32_t (*ArrayGetLength)(CosObject object);
    CosObject (*ArrayGet)(CosObject object, std::int32_t index);
};

struct ModelTable {
    static constexpr const char* kName = "PDModel";
    std::uint32_t version;

    // Documents. Open raises when the file is missing or not a readable PDF.
    Document (*DocOpen)(const char* path, bool allowRepair);
    void (*DocClose)(Document document);
    std::int32_t (*DocGetNumPages)(Document document);
    // The display text of the document's file path; returns its full length in
    // bytes and copies at most size - 1 of them, always terminated.
    std::size_t (*DocGetPathText)(Document document, char* buffer, std::size_t size);

    // Pages.
    Page (*DocAcquirePage)(Document document, std::int32_t pageIndex);
    void (*PageRelease)(Page page);
    std::int32_t (*PageGetNumber)(Page page);
    std::int32_t (*PageGetRotation)(Page page);
    FixedRect (*PageGetCropBox)(Page page);
    FixedRect (*PageGetMediaBox)(Page page);

    // Word finder: words of a page in reading order. A word, its text, its
    // styles and fonts stay valid until the page's word list is released.
    WordFinder (*WordFinderCreate)(Document document, std::int32_t algorithm, std::uint32_t options);
    void (*WordFinderDestroy)(WordFinder finder);
    // Builds the word list of a page and returns the number of words.
    std::int32_t (*WordFinderAcquireWordList)(WordFinder finder, std::int32_t pageIndex);
    void (*WordFinderReleaseWordList)(WordFinder finder, std::int32_t pageIndex);
    Word (*WordFinderGetNthWord)(WordFinder finder, std::int32_t index);

    std::uint16_t (*WordGetAttributes)(Word word);
    // The word's Unicode text; length receives its number of UTF-16 units.
    const char16_t* (*WordGetText)(Word word, std::int32_t* length);
    // Character slots: at most 255 per word.
    std::int32_t (*WordGetNumSlots)(Word word);
    // Per slot: the number of slots the character starting there spans (0 when
    // none starts there) and its flags. Writes at most maximum of each and
    // returns the slot count.
    std::int32_t (*WordGetSlots)(Word word, std::int32_t* spans, std::uint16_t* flags, std::int32_t maximum);
    // The quad of the character at slot in user space; false when there is none.
    bool (*WordGetCharQuad)(Word word, std::int32_t slot, FixedQuad* quad);
    std::int32_t (*WordGetNumChars)(Word word);
    // Style of the character at a slot offset; null when there is none.
    Style (*WordGetCharStyle)(WordFinder finder, Word word, std::int32_t offset);
    // Slot offsets where a new style starts, in order; returns how many were written.
    std::int32_t (*WordGetStyleTransitions)(WordFinder finder, Word word, std::int32_t* offsets,
                                            std::int32_t maximum);
    Font (*StyleGetFont)(Style style);
    Fixed (*StyleGetFontSize)(Style style);
    // Font name as stored in the document, subset tag included; same
    // buffer contract as DocGetPathText.
    std::size_t (*FontGetName)(Font font, char* buffer, std::size_t size);

    // Document structure. Handles stay valid while the document is open.
    // The name tree with that name in the catalogue's /Names; for "Dests"
    // the catalogue's older /Dests dictionary stands in when there is no tree.
    // Null when the document has neither.
    NameTree (*DocGetNameTree)(Document document, const char* name);
    // The value under a key given as UTF-8; null when missing. A key of the
    // file matches when its bytes, or the text they decode to as a PDF text
    // string, equal it. A key missing from the "Dests" tree is also looked
    // for in the older /Dests dictionary.
    CosObject (*NameTreeLookup)(NameTree tree, const char* key);

    // The outline root (a bookmark without a title); null when there is none.
    // A bookmark has one handle however it is reached, so a walker can tell
    // when a malformed outline leads back to a bookmark it has seen.
    Bookmark (*DocGetBookmarkRoot)(Document document);
    Bookmark (*BookmarkGetFirstChild)(Bookmark bookmark);
    Bookmark (*BookmarkGetNext)(Bookmark bookmark);
    bool (*BookmarkIsValid)(Bookmark bookmark);
    // The title as UTF-16; same buffer contract as CabinetGetText.
    std::size_t (*BookmarkGetTitle)(Bookmark bookmark, char16_t* buffer, std::size_t size);
    // Null when the bookmark has no action. A bookmark with only a
    // destination gives a GoTo action to it.
    Action (*BookmarkGetAction)(Bookmark bookmark);

    bool (*ActionIsValid)(Action action);
    // The subtype's name ("GoTo", "URI", "JavaScript", …) as an atom.
    Atom (*ActionGetSubtype)(Action action);
    // The destination of a GoTo or GoToR action as stored: explicit or named.
    ViewDest (*ActionGetDestination)(Action action);
    // The action's own dictionary, for entries such as "JS".
    CosObject (*ActionGetCosObject)(Action action);

    // A destination made from an explicit destination array; null when the
    // object is not an array.
    ViewDest (*DestFromArray)(Document document, CosObject array);
    // A named destination looked up in the document, an explicit one as it is.
    ViewDest (*DestResolve)(ViewDest destination, Document document);
    bool (*DestIsValid)(ViewDest destination);
    // The 0-based index of the destination's page in document; a destination
    // into another document holds the page number itself (document may then
    // be null). -1 when the page is not in the document.
    std::int32_t (*DestGetPageIndex)(ViewDest destination, Document document);

    // The 0-based index of the first page with that label, or -1.
    std::int32_t (*DocFindPageForLabel)(Document document, const char* label);
    // The label of a page (its number from 1 when the document has no labels);
    // same buffer contract as DocGetPathText.
    std::size_t (*DocGetPageLabel)(Document document, std::int32_t pageIndex, char* buffer, std::size_t size);
};

// Page content elements, as far as content statistics need them.
enum class ElementKind : std::int32_t {
    Unknown = 0,
    Text = 1,
    Path = 2,
    Image = 3,
    Shading = 4,
    Container = 12,
};

struct PageContentTable {
    static constexpr const char* kName = "PagePDEContent";
    std::uint32_t version;
    PageContent (*PageAcquireContent)(Page page);
    void (*ContentRelease)(PageContent content);
    std::int32_t (*ContentGetNumElements)(PageContent content);
    ElementKind (*ContentGetElementKind)(PageContent content, std::int32_t index);
    // The elements inside a container element; null for any other kind. Owned by content.
    PageContent (*ContentGetContainerContent)(PageContent content, std::int32_t index);
};

// Receives the progress of a long operation on a document. Every member may
// be null; data is handed back to each call.
struct ProgressMonitor {
    void (*BeginOperation)(void* data);
    void (*EndOperation)(void* data);
    void (*SetDuration)(void* data, std::int32_t duration);
    void (*SetCurrentValue)(void* data, std::int32_t value);
    // The text in the host encoding (UTF-8).
    void (*SetText)(void* data, const char* text);
    void* data;
};

// How a command behaves, supplied by the plug-in that adds it. Every
// procedure gets the record it was registered with; any may be null.
struct CommandHandler {
    // The size of the record in bytes, so that the host knows which fields it has.
    std::uint32_t size;
    bool (*Initialize)(const CommandHandler* handler);
    bool (*Terminate)(const CommandHandler* handler);
    // Creates and registers the handler's global commands.
    void (*RegisterCommands)(const CommandHandler* handler);
    void (*Created)(const CommandHandler* handler, Command command);
    void (*Destroyed)(const CommandHandler* handler, Command command);
    CommandStatus (*SetParams)(const CommandHandler* handler, Command command, Cabinet params);
    // Fills params with the command's parameters.
    void (*GetParams)(const CommandHandler* handler, Command command, Cabinet params);
    // Fills properties such as "Title" and "GroupTitle" into props.
    void (*GetProps)(const CommandHandler* handler, Command command, Cabinet props);
    CommandStatus (*ShowDialog)(const CommandHandler* handler, Command command);
    // Called once per document of a batch sequence.
    CommandStatus (*Work)(const CommandHandler* handler, Command command);
    CommandStatus (*Cancel)(const CommandHandler* handler, Command command);
    CommandStatus (*Reset)(const CommandHandler* handler, Command command);
    void* unused[5];
};
static_assert(sizeof(CommandHandler) == 144);

// How much user interface a command may show while it works.
enum class CommandUIPolicy : std::int32_t { Interactive = 0, Errors = 1, Silent = 2 };

// Receives an error a command met while working on a document.
using CommandReportProc = void (*)(Command command, std::int32_t severity, std::int32_t error,
                                   const char* message);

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

enum class ValueType : std::int32_t {
    None = 0,
    Bool,
    Integer,
    Double,
    Text,
    Cabinet,
    Pointer,
};

struct ExtraTable {
    static constexpr const char* kName = "ASExtra";
    std::uint32_t version;

    // Cabinets: keyed values in insertion order. A getter whose key is
    // missing or holds another type gives its default.
    Cabinet (*CabinetNew)();
    void (*CabinetDestroy)(Cabinet cabinet);
    // Copies every key of source into destination, replacing keys already there.
    void (*CabinetCopy)(Cabinet source, Cabinet destination);
    ValueType (*CabinetGetType)(Cabinet cabinet, const char* key);
    void (*CabinetRemoveKey)(Cabinet cabinet, const char* key);
    std::int32_t (*CabinetNumKeys)(Cabinet cabinet);
    // Key at an index in insertion order; null beyond the end.
    const char* (*CabinetGetKeyAt)(Cabinet cabinet, std::int32_t index);

    void (*CabinetPutBool)(Cabinet cabinet, const char* key, bool value);
    bool (*CabinetGetBool)(Cabinet cabinet, const char* key, bool defaultValue);
    void (*CabinetPutInteger)(Cabinet cabinet, const char* key, std::int32_t value);
    std::int32_t (*CabinetGetInteger)(Cabinet cabinet, const char* key, std::int32_t defaultValue);
    void (*CabinetPutDouble)(Cabinet cabinet, const char* key, double value);
    double (*CabinetGetDouble)(Cabinet cabinet, const char* key, double defaultValue);
    // Text values, given and taken as UTF-16 or in the host encoding (UTF-8).
    // Getters return the full length in units and copy at most size - 1, terminated.
    void (*CabinetPutText)(Cabinet cabinet, const char* key, const char16_t* text, std::size_t length);
    std::size_t (*CabinetGetText)(Cabinet cabinet, const char* key, char16_t* buffer, std::size_t size);
    void (*CabinetPutHostText)(Cabinet cabinet, const char* key, const char* text);
    std::size_t (*CabinetGetHostText)(Cabinet cabinet, const char* key, char* buffer, std::size_t size);
    // Takes ownership of value.
    void (*CabinetPutCabinet)(Cabinet cabinet, const char* key, Cabinet value);
    // Borrowed: owned by cabinet; null when missing or of another type.
    Cabinet (*CabinetGetCabinet)(Cabinet cabinet, const char* key);
    // A pointer tagged with a type name; destroy (may be null) runs when the value goes.
    void (*CabinetPutPointer)(Cabinet cabinet, const char* key, const char* type, void* value,
                              void (*destroy)(void*));
    // Null when missing or tagged with another type.
    void* (*CabinetGetPointer)(Cabinet cabinet, const char* key, const char* type);

    // Streams. A memory stream starts with a copy of data (may be empty).
    Stream (*MemoryStreamNew)(const char* data, std::size_t size);
    void (*StreamClose)(Stream stream);
    // The bytes written to a memory stream so far.
    std::size_t (*MemoryStreamGetData)(Stream stream, const char** data);
    // Reads one cabinet from the stream's current position; null when the
    // bytes are not a cabinet.
    Cabinet (*CabinetReadFromStream)(Stream stream);
    // Writes the cabinet at the stream's current position.
    void (*CabinetWriteToStream)(Cabinet cabinet, Stream stream);
};

// Tables a plug-in may import without calling into them: the host offers
// them at a version, with no entries yet.
template <const char* Name>
struct VersionOnlyTable {
    static constexpr const char* kName = Name;
    std::uint32_t version;
};
inline constexpr char kEditWriteTableName[] = "PDFEditWrite";
inline constexpr char kEditReadTableName[] = "PDFEditRead";
inline constexpr char kSystemFontTableName[] = "PDSysFont";
inline constexpr char kStructureWriteTableName[] = "PDSWrite";
inline constexpr char kStructureReadTableName[] = "PDSRead";
inline constexpr char kWindowTableName[] = "Win";
inline constexpr char kMetadataTableName[] = "PDMetadata";
using EditWriteTable = VersionOnlyTable<kEditWriteTableName>;
using EditReadTable = VersionOnlyTable<kEditReadTableName>;
using SystemFontTable = VersionOnlyTable<kSystemFontTableName>;
using StructureWriteTable = VersionOnlyTable<kStructureWriteTableName>;
using StructureReadTable = VersionOnlyTable<kStructureReadTableName>;
using WindowTable = VersionOnlyTable<kWindowTableName>;
using MetadataTable = VersionOnlyTable<kMetadataTableName>;

}  // namespace sdk
