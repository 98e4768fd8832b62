/*
 * Checks how the plug-in imports the host's function tables and turns raised host errors into
 * plain results. The import tests copy the real core table and replace its lookup functions, so
 * that a table seems to be absent or too old. Imported tables are shared state reached through
 * Host(), so a test that needs them imports them from the real host first. The frame tests pass in
 * lambdas that either return or throw.
 */
#include "plugin/host/HostServices.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"

namespace lintel {
namespace {

// A host that offers every table but one.
const char* withheldTable = nullptr;

// The name to hide comes from a variable that is null at first. It must be set before the first
// lookup, because strcmp needs a real string.
const void* GetTableWithholding(const char* name, std::uint32_t version) {
    if (std::strcmp(name, withheldTable) == 0) {
        return nullptr;
    }
    return host::CoreTable().GetTable(name, version);
}

TEST(HostServicesTest, ImportFailsWhenTheHostLacksATableAndKeepsTheTablesItHad) {
    ASSERT_TRUE(ImportHostTables(host::CoreTable()));
    // A copy, not a reference, so that it still holds the old pointers after the failed imports.
    const HostTables before = Host();
    for (const char* name :
         {"AcroSupport", "Cos", "PDModel", "PagePDEContent", "AcroView", "ASExtra", "Win"}) {
        SCOPED_TRACE(name);
        withheldTable = name;
        // Only this copy gets the replaced lookup, and the host's own table stays as it was for
        // the next name.
        sdk::CoreTable core = host::CoreTable();
        core.GetTable = GetTableWithholding;
        EXPECT_FALSE(ImportHostTables(core));
        EXPECT_EQ(Host().model, before.model);
        EXPECT_EQ(Host().core, before.core);
    }
}

// A host whose support table is 8.0, before its file services.
const sdk::SupportTable& OldSupportTable() {
    static const sdk::SupportTable table = [] {
        // Asking for version 0 sets no minimum. Only the version number of the copy is lowered and
        // its function pointers stay, so the import has to judge the table by its version.
        sdk::SupportTable old =
            *static_cast<const sdk::SupportTable*>(host::CoreTable().GetTable(sdk::SupportTable::kName, 0));
        old.version = sdk::MakeVersion(8, 0);
        return old;
    }();
    return table;
}

const void* GetTableWithOldSupport(const char* name, std::uint32_t version) {
    if (std::strcmp(name, sdk::SupportTable::kName) == 0) {
        // A request for anything newer than 8.0 gets null, and an older or equal one gets the
        // table.
        return version <= OldSupportTable().version ? &OldSupportTable() : nullptr;
    }
    return host::CoreTable().GetTable(name, version);
}

// Has to agree with the lookup above, so that the import sees version 8.0 whichever of the two
// functions it asks.
std::uint32_t GetTableVersionWithOldSupport(const char* name) {
    return std::strcmp(name, sdk::SupportTable::kName) == 0 ? OldSupportTable().version
                                                            : host::CoreTable().GetTableVersion(name);
}

TEST(HostServicesTest, ImportNeedsASupportTableWithFiles) {
    sdk::CoreTable core = host::CoreTable();
    core.GetTable = GetTableWithOldSupport;
    core.GetTableVersion = GetTableVersionWithOldSupport;
    EXPECT_FALSE(ImportHostTables(core));
}

TEST(HostServicesTest, ErrorFrameTurnsHostErrorsIntoFalse) {
    EXPECT_TRUE(HostErrorFrame([] {}));
    EXPECT_FALSE(HostErrorFrame([] { throw sdk::HostError(sdk::kErrorGeneral, "raised"); }));
}

TEST(HostServicesTest, ValueFrameHandsOnTheValueOrNothing) {
    EXPECT_EQ(HostTry([] { return 7; }), std::optional<int>(7));
    // A value that is itself "nothing" stays distinct from a raised host error.
    const std::optional<std::optional<int>> empty = HostTry([] { return std::optional<int>(); });
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->has_value());
    EXPECT_EQ(HostTry([]() -> std::string { throw sdk::HostError(sdk::kErrorGeneral, "raised"); }),
              std::nullopt);
    // The value is moved out, not copied: a move-only answer passes through.
    const std::optional<std::unique_ptr<int>> owned = HostTry([] { return std::make_unique<int>(3); });
    ASSERT_TRUE(owned.has_value());
    EXPECT_EQ(**owned, 3);
}

TEST(HostServicesTest, FixedPointConversions) {
    // The import comes first so that the conversions have the host's tables to work with,
    // whichever test ran before.
    ASSERT_TRUE(ImportHostTables(host::CoreTable()));
    const struct {
        double value;
        sdk::Fixed fixed;
    } cases[] = {{1.0, 0x10000}, {-2.5, -0x28000}, {0.5, 0x8000}, {1e12, 0x7fffffff}, {-1e12, INT32_MIN}};
    // Fixed numbers have 16 fraction bits: -2.5 times 65536 is -163840, or -0x28000. Values of
    // 1e12 either way do not fit and stop at the largest or smallest 32-bit number instead of
    // wrapping round.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(HostDoubleToFixed(test.value), test.fixed);
    }
    EXPECT_DOUBLE_EQ(HostFixedToDouble(0x18000), 1.5);
}

}  // namespace
}  // namespace lintel
