// The emulated loader of 32-bit DLLs: the files it refuses and why, and what it checks and
// computes when it calls into one (tests/fixtures/pe/pe_fixture.S).
#include "errors.h"
#include "module_resources.h"
#include "pe32_module.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using test_support::DamagedCopy;
using test_support::load_fault;

// Little-endian fields of the copy's headers, found as the loader finds them.
struct Headers {
    // Refers to the damaged copy's own buffer, so every edit made through these helpers lands in
    // the bytes that `write()` saves.
    std::vector<char>& bytes;

    // memcpy avoids unaligned reads, and it copies in host byte order, so these values match the
    // file's little-endian fields only on a little-endian host.
    std::uint32_t u32(std::size_t at) const {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    void put16(std::size_t at, std::uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }
    void put32(std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

    // Offset 0x3C holds the file offset of the PE signature. Adding 4 skips the signature to reach
    // the COFF file header.
    std::size_t coff() const { return u32(0x3C) + 4; }
    // The COFF file header is 20 bytes long, and the optional header follows it.
    std::size_t optional() const { return coff() + 20; }
    // A PE32 optional header keeps its data directories at offset 96, each 8 bytes (address, then
    // size). Directory 5, for example, is at `optional() + 136`.
    std::size_t directory(int index) const { return optional() + 96 + 8 * index; }
    std::size_t section(int index) const {
        std::uint16_t optional_size = 0;
        // The optional header's size sits at byte 16 of the COFF header. The section table begins
        // right after the optional header, with 40 bytes per entry.
        std::memcpy(&optional_size, bytes.data() + coff() + 16, 2);
        return optional() + optional_size + 40 * static_cast<std::size_t>(index);
    }
    // The file offset of an address in the image.
    std::size_t file_offset(std::uint32_t rva) const {
        // Walks the section table until it meets an entry whose virtual address (+12) and raw-data
        // pointer (+20) are both zero. The walk relies on such an entry following the last
        // section. For example, address 0x2010 in a section that starts at 0x2000 with raw data at
        // 0x600 maps to file offset 0x610.
        for (int i = 0; u32(section(i) + 12) != 0 || u32(section(i) + 20) != 0; ++i) {
            const std::uint32_t start = u32(section(i) + 12);
            if (rva >= start && rva < start + u32(section(i) + 16)) {
                return u32(section(i) + 20) + (rva - start);
            }
        }
        // Returns 0 so that the case's damage still runs, now aimed at the start of the file,
        // while the failure is recorded.
        ADD_FAILURE() << "no section holds " << rva;
        return 0;
    }
};

// A fixture DLL, an edit applied to its headers before the copy is written, and a substring that
// the refusal must contain.
struct BadFile {
    const char* name;
    const char* original;
    std::function<void(Headers&)> damage;
    const char* fault; // part of the message
};

// The edits follow the PE layout. The machine field sits at the start of the COFF header, and the
// optional-header magic at the start of the optional header. Byte 18 of the COFF header holds the
// characteristics, and 0x0102 lacks the DLL bit. Directory 1 points at the import descriptors; the
// name address is at +12 of the first descriptor. Directory 5 points at the relocation blocks; +4
// of a block is its size. The last three cases load unchanged fixtures that fail at run time.
const BadFile bad_files[] = {
    {"a 64-bit module", FIXTURE_DLL, [](Headers& h) { h.put16(h.coff(), 0x8664); },
     "a 64-bit (x86-64) module"},
    {"PE32+", FIXTURE_DLL, [](Headers& h) { h.put16(h.optional(), 0x20B); },
     "a PE32+ (64-bit) module"},
    {"a .NET assembly", FIXTURE_DLL,
     [](Headers& h) {
         // Directory 14 is given a nonzero address and size, which is enough for the loader to
         // take the file for a .NET assembly.
         h.put32(h.directory(14), 0x1000);
         h.put32(h.directory(14) + 4, 72);
     },
     "a .NET assembly"},
    {"a program", FIXTURE_DLL, [](Headers& h) { h.put16(h.coff() + 18, 0x0102); },
     "a program, not a DLL"},
    {"truncated in its headers", FIXTURE_DLL, [](Headers& h) { h.bytes.resize(200); },
     "the file is truncated"},
    {"truncated in its sections", FIXTURE_DLL,
     [](Headers& h) { h.bytes.resize(h.u32(h.section(1) + 20) + 8); },
     "section 2 (.data) lies outside the file"},
    {"a section outside the file", FIXTURE_DLL,
     [](Headers& h) { h.put32(h.section(0) + 20, 0x7FFFFF00); },
     "section 1 (.text) lies outside the file"},
    {"a section outside the image", FIXTURE_DLL,
     [](Headers& h) { h.put32(h.section(0) + 12, 0x7FFF0000); },
     "section 1 (.text) lies outside the image"},
    {"a relocation outside the image", FIXTURE_DLL,
     [](Headers& h) { h.put32(h.file_offset(h.u32(h.directory(5))), 0x7FFF0000); },
     "a relocation of relocation block 1 (at 0x7FFF"},
    {"a relocation block too long", FIXTURE_DLL,
     [](Headers& h) { h.put32(h.file_offset(h.u32(h.directory(5))) + 4, 0x10000); },
     "relocation block 1 has a size of 65536 bytes"},
    {"imports outside the image", UNKNOWN_IMPORT_DLL,
     [](Headers& h) { h.put32(h.file_offset(h.u32(h.directory(1))) + 12, 0x7FFF0000); },
     "the name of an imported library lies outside the image"},
    {"an import the host does not provide", UNKNOWN_IMPORT_DLL, [](Headers&) {},
     "it imports what the host does not provide: msvcrt.dll!puts"},
    {"an entry point that returns false", ENTRY_FALSE_DLL, [](Headers&) {},
     "its library entry point returned false at process attach"},
    {"an entry point that faults", ENTRY_FAULT_DLL, [](Headers&) {},
     "the library entry point at process attach faulted: wrote to unmapped memory at "
     "0x00000000"},
};

// Copies the fixture, applies its damage, and writes the copy out. The load must then fail with
// the original file's name and the expected fault.
TEST(EmulatedLoader, RefusesBadFilesWithAMessageNamingFileAndFault) {
    for (const BadFile& test : bad_files) {
        DamagedCopy copy(test.original, test.name);
        Headers headers{copy.bytes()};
        test.damage(headers);
        const std::string fault = load_fault(copy.write());
        EXPECT_NE(fault.find(std::filesystem::path(test.original).filename().string()),
                  std::string::npos)
            << test.name << ": " << fault;
        EXPECT_NE(fault.find(test.fault), std::string::npos) << test.name << ": " << fault;
    }
}

// The fixture loaded, with its exported functions called as the host calls a module's.
struct Fixture {
    // `services` is declared before `module`, so it is constructed first and is already alive when
    // the module takes it.
    host::HostServices services;
    host::pe32::Pe32Module module{FIXTURE_DLL, services};

    // A missing export records a failure and then calls address 0, so the test goes on and reports
    // what that call does. With `returns_double` set, the result is read from `st0`.
    host::x86::CallOutcome call(const char* name, std::vector<std::uint32_t> args = {},
                                bool returns_double = false) {
        const std::optional<host::pe32::Address> address = module.export_address(name);
        EXPECT_TRUE(address) << name;
        return module.call(address.value_or(0), args, returns_double, name);
    }
};

// Splits each double into two 32-bit stack words, low word first, as memcpy lays them out on a
// little-endian host. For example, {5, 3} becomes four words.
std::vector<std::uint32_t> double_args(std::initializer_list<double> values) {
    std::vector<std::uint32_t> args;
    for (const double value : values) {
        std::uint32_t words[2];
        std::memcpy(words, &value, sizeof value);
        args.insert(args.end(), {words[0], words[1]});
    }
    return args;
}

// The module must sit at the movable address, with its relocations applied. Both the relocated
// constants and the mirrored linkage records must read correctly from there.
TEST(EmulatedLoader, MovesTheModuleAndRelocatesIt) {
    Fixture fixture;
    EXPECT_EQ(fixture.module.base(), host::pe32::movable_module_address);
    // Reads its constants through addresses the relocations moved.
    EXPECT_EQ(fixture.call("tiny_difference", {}, true).st0, 0.0);
    EXPECT_EQ(fixture.module.records().linkage->gauges[0]->gauge_name, std::string("PE_Fixture"));
}

// Results are compared exactly with std::fmod. Dividing by zero must give NaN in both. A case like
// 1e308 by 1000 needs fprem to repeat its partial reduction many times.
TEST(EmulatedLoader, ComputesFpremOnTheHost) {
    Fixture fixture;
    const double cases[][2] = {{1e308, 1000},    {5.5, 2},      {-7, 3}, {1e300, 7},
                               {123456.5, 1000}, {-1250, 1000}, {1, 0}};
    for (const auto& [a, b] : cases) {
        const double remainder = fixture.call("remainder_by_fprem", double_args({a, b}), true).st0;
        const double expected = std::fmod(a, b);
        EXPECT_TRUE(remainder == expected || (std::isnan(remainder) && std::isnan(expected)))
            << "fmod(" << a << ", " << b << ") gave " << remainder << ", not " << expected;
    }
}

// The fixture's difference survives only at 64-bit precision, where it comes out as 2^-60.
// Rounding to 24 or 53 bits removes it, giving 0.
TEST(EmulatedLoader, ComputesAtTheHostsX87Precision) {
    Fixture fixture;
    const std::pair<std::uint16_t, double> cases[] = {
        {host::x87_control_word_24, 0.0},
        {host::x87_control_word_53, 0.0},
        {host::x87_control_word_64, std::ldexp(1.0, -60)},
    };
    for (const auto& [control_word, difference] : cases) {
        fixture.services.set_x87_control_word(control_word);
        EXPECT_EQ(fixture.call("tiny_difference", {}, true).st0, difference) << control_word;
    }
}

// Each breach message is the function name, a space, and the breach. `tiny_difference` called
// without `returns_double` counts its result in `st0` as a value left on the stack.
TEST(EmulatedLoader, ReportsEachBreachOfTheCallingConvention) {
    Fixture fixture;
    struct Case {
        const char* function;
        std::vector<std::uint32_t> args;
        bool returns_double;
        const char* breach; // nullptr: none
    };
    const Case cases[] = {
        {"clobbers_ebx", {}, false, "did not preserve EBX"},
        {"leaves_direction_flag", {}, false, "returned with the direction flag set"},
        {"changes_control_word", {}, false, "changed the x87 control word from 0x027F to 0x037F"},
        {"leaves_x87_value", {}, false, "left 1 value on the x87 stack, not 0"},
        {"pops_nothing", {7}, false, "popped 0 bytes of arguments, not 4"},
        {"tiny_difference", {}, false, "left 1 value on the x87 stack, not 0"},
        {"tiny_difference", {}, true, nullptr},
        {"remainder_by_fprem", double_args({5, 3}), true, nullptr},
    };
    for (const Case& test : cases) {
        fixture.call(test.function, test.args, test.returns_double);
        const std::vector<std::string> expected =
            test.breach != nullptr
                ? std::vector<std::string>{std::string(test.function) + " " + test.breach}
                : std::vector<std::string>{};
        // Taking the faults clears them, so each case sees only the breaches of its own call.
        EXPECT_EQ(fixture.module.take_call_faults(), expected) << test.function;
    }
}

// Each function must throw a ModuleFault that names the DLL and the fault. A working call after
// each fault shows that the module stays usable.
TEST(EmulatedLoader, ReportsFaultsAsTheModulesNamingTheFunction) {
    Fixture fixture;
    const std::pair<const char*, const char*> cases[] = {
        {"reads_null", "reads_null faulted: read from unmapped memory at 0x00000000"},
        {"illegal_instruction", "illegal_instruction faulted: executed an illegal instruction"},
        {"divides_by_zero", "divides_by_zero faulted: raised a divide error"},
        {"writes_own_code", "writes_own_code faulted: wrote to read-only memory"},
        {"loops_forever", "loops_forever faulted: ran past its budget of 10000000 instructions"},
    };
    for (const auto& [function, fault] : cases) {
        try {
            fixture.call(function);
            ADD_FAILURE() << function << " returned";
        } catch (const host::ModuleFault& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("pe_fixture.dll: "), std::string::npos) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
        }
        // The module goes on working after the fault.
        EXPECT_EQ(fixture.call("tiny_difference", {}, true).st0, 0.0) << function;
    }
}

// Holding the sound library lets the module's LoadLibraryA find it by name. The first `take_calls`
// discards the calls made while loading. A call whose number is 0 is marked as having no handle. A
// terminate count of 1 shows that the call reached the host library.
TEST(EmulatedLoader, BindsTheSoundModuleOnTheHostAndLogsTheLibraryCalls) {
    test_support::reset_sound_counts();
    host::LibraryReference sound_double(SOUND_DOUBLE); // found by its name from now on
    ASSERT_TRUE(sound_double.held());
    Fixture fixture;
    fixture.services.take_calls();
    fixture.call("binds_sound");
    std::vector<std::string> calls;
    for (const host::ServiceCall& call : fixture.services.take_calls()) {
        calls.push_back(std::string(host::service_call_name(call.kind)) + ":" + call.name +
                        (call.number != 0 ? "" : ":no handle"));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "LoadLibraryA:GaugeSound", "GetProcAddress:TerminateSounds",
                         "library_entry:TerminateSounds:no handle", "FreeLibrary:"}));
    EXPECT_EQ(test_support::sound_counts().terminate_calls, 1);
    EXPECT_TRUE(fixture.module.take_call_faults().empty());
}

// Loaded through GaugeModule, the DLL must report itself as emulated and expose its elements,
// mouse rectangles and bitmap through the mirror. It must then run install, frame and kill without
// a call fault.
TEST(EmulatedLoader, DrivesTheGaugeThroughTheMirror) {
    host::HostServices services;
    host::GaugeModule module(FIXTURE_DLL, services);
    EXPECT_EQ(module.name(), "PE_Fixture");
    EXPECT_TRUE(module.emulated());
    ASSERT_EQ(module.elements().size(), 1u);
    EXPECT_EQ(module.elements()[0].element->resource_id, 0x100);
    EXPECT_EQ(module.mouse_rects().size(), 3u);
    const host::ModuleResources resources(module);
    EXPECT_EQ(resources.bitmap_ids(), std::vector<std::int32_t>{0x1300});
    ASSERT_NE(resources.bitmap(0x1300), nullptr);
    EXPECT_EQ(resources.bitmap(0x1300)->width, 102);
    host::GaugeInstance instance(module, services);
    instance.install();
    instance.frame();
    instance.kill();
    EXPECT_TRUE(module.take_call_faults().empty());
}

} // namespace
