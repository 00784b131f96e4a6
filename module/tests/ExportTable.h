#pragma once
#include <string>
#include <vector>

// The names a module file exports, read from the file itself: the export directory of a 64-bit
// Windows DLL (PE32+), or the defined global and weak symbols of an ELF64 shared object's dynamic
// symbol table. Sorted; empty when the file can't be read or has no such table.
std::vector<std::string> ExportedNames(const std::string& path);
