// A Linux module file read as bytes: the checks made before the dynamic linker maps it, and the
// sections and resource pack read from it.
//
// The dynamic linker trusts the file it maps: a truncated module, whose loaded segments run past
// the end of the file, brings the process down with a bus error while it is being relocated.
// The host therefore checks the file first and refuses it with a message instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace host {

// The whole file. Throws LoadError naming the file when it cannot be read.
std::vector<std::uint8_t> read_module_file(const std::filesystem::path& path);

// Checks that `bytes` are a whole ELF shared object: its headers, every loaded segment and every
// section with contents lie within the file. Throws LoadError naming `file` and the fault.
void check_elf_module(std::span<const std::uint8_t> bytes, const std::string& file);

// The contents of the section called `name`, empty when there is none. Throws LoadError when
// the bytes are not a readable ELF file.
std::vector<std::uint8_t> elf_section(std::span<const std::uint8_t> bytes, const char* name,
                                      const std::string& file);

// The bitmaps of a resource pack, by id. Throws LoadError naming `file` when the pack is
// malformed.
std::map<std::int32_t, std::vector<std::uint8_t>>
parse_resource_pack(std::span<const std::uint8_t> pack, const std::string& file);

} // namespace host
