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

}  // namespace sdk
