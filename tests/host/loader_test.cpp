// The host refuses a module file it cannot use, naming the file and the fault.
#include "errors.h"
#include "module_resources.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A module path that must be refused, and a substring that the refusal message must contain.
struct BadModuleCase {
    const char* name;
    const char* path;
    const char* fault; // part of the message
};

// A missing file and a file that is not a module both fail at the first step and give the same
// message. The other fixtures each fail one later check.
const BadModuleCase bad_modules[] = {
    {"missing file", "no/such/module.so", "cannot load the module"},
    {"not a module", NOT_A_MODULE, "cannot load the module"},
    {"no Linkage", BAD_MODULE_NO_LINKAGE, "does not export Linkage"},
    {"no ImportTable", BAD_MODULE_NO_IMPORT_TABLE, "does not export ImportTable"},
    {"no gauge header", BAD_MODULE_NO_HEADER, "lists no gauge header"},
    {"chain without end", BAD_MODULE_ENDLESS_CHAIN, "element chain does not end"},
    {"mouse list without end", BAD_MODULE_NO_MOUSE_END, "no end record"},
    {"record outside the image", BAD_MODULE_OUTSIDE_IMAGE, "failure list lies outside"},
    {"misaligned record", BAD_MODULE_MISALIGNED, "failure list is not aligned"},
};

// If construction succeeds, that is a failure. Any exception other than LoadError escapes the loop
// and fails the test.
TEST(Loader, RefusesBadModulesWithAMessageNamingFileAndFault) {
    for (const BadModuleCase& test : bad_modules) {
        host::HostServices services;
        try {
            host::GaugeModule module(test.path, services);
            ADD_FAILURE() << test.name << ": loaded";
        } catch (const host::LoadError& error) {
            const std::string message = error.what();
            // Only the last path component must appear, e.g. `module.so` for `no/such/module.so`.
            EXPECT_NE(message.find(std::filesystem::path(test.path).filename().string()),
                      std::string::npos)
                << test.name << ": " << message;
            EXPECT_NE(message.find(test.fault), std::string::npos) << test.name << ": " << message;
        }
    }
}

// Loading must point the module's import table at the host's service table. Installing publishes
// two named variables. Leaving the scope destroys the instance and then the module without a kill,
// and the names must be withdrawn by then.
TEST(Loader, InstallsTheServiceTableAndWithdrawsNamesLeftPublishedAtUnload) {
    host::HostServices services;
    {
        host::GaugeModule module(SKELETON_FIXTURE, services);
        EXPECT_EQ(module.import_table()->panels.services, services.table());
        host::GaugeInstance instance(module, services);
        instance.install();
        EXPECT_EQ(services.named_variables().size(), 2u);
    } // unloaded without a kill
    EXPECT_TRUE(services.named_variables().empty());
}

using test_support::DamagedCopy;
using test_support::load_fault;

// Cuts the skeleton module short at several lengths. Every copy must be refused through the
// loader's own message, not crash the test process.
TEST(Loader, RefusesATruncatedModuleWithoutCrashing) {
    DamagedCopy copy(SKELETON_FIXTURE, "truncated");
    const std::size_t whole = copy.bytes().size();
    for (const std::size_t kept : {std::size_t{64}, std::size_t{1000}, whole / 2, whole - 1}) {
        copy.bytes().resize(kept);
        const std::string fault = load_fault(copy.write());
        EXPECT_NE(fault.find("cannot load the module"), std::string::npos)
            << kept << " bytes: " << fault;
    }
}

#if !defined(_WIN32)
// Finds the resource pack by its tag and overwrites the four bytes after it with 0xFF. That makes
// its entry count 0xFFFFFFFF, which is far more entries than the section holds.
TEST(Loader, RefusesACorruptedResourceSection) {
    DamagedCopy copy(SKELETON_FIXTURE, "corrupted resources");
    const std::string magic = "QXRES001";
    const auto pack =
        std::search(copy.bytes().begin(), copy.bytes().end(), magic.begin(), magic.end());
    // Without the tag, `pack + 8` would lie past the end of the buffer, so the test stops here.
    ASSERT_NE(pack, copy.bytes().end());
    std::fill_n(pack + 8, 4, '\xFF'); // an entry count far beyond the section
    EXPECT_NE(load_fault(copy.write()).find("resource section: entry table runs past the end"),
              std::string::npos);
}
#endif

} // namespace
