#pragma once
// Libraries loaded at run time by their full path, so that the system never
// takes a file of the same name from the program's folder, the current
// directory or the PATH instead (only its KnownDLLs are safe from that).
// Safe to call from any thread: nothing here keeps state between calls.

#include <windows.h>

#include <string>

#include "platform/handles.h"

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle module) { FreeLibrary(module); }
};
using OwnedModule = UniqueHandle<ModuleTraits>;

// `name` in the system folder; empty when the folder can't be read.
std::string SystemFolderFile(const std::string& name);
// `name` in the folder of the program's own file; empty when that can't be read.
std::string ProgramFolderFile(const std::string& name);

struct LibraryLoad {
    OwnedModule module;
    DWORD error = 0;  // the loader's error when module is empty
};

// Loads the library at this full path, without the system's own error boxes
// (the caller says in its own words what went wrong). An empty path is
// answered as a missing file.
LibraryLoad LoadLibraryAt(const std::string& path);

// An entry point of a loaded library as a function pointer; null when absent.
template <typename Function>
Function EntryPoint(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
