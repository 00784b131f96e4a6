#pragma once

// The module's own handle (an HMODULE on Windows, the dlopen handle on Linux), kept for the
// editor, which loads its pictures from the module's resources with it.
//
// 1. The operating system's load notification saves the handle (DllMain on process attach;
//    ModuleEntry on Linux).
// 2. The host's InitDll publishes it (ModuleEntry publishes it at once).
// 3. The editor reads the published handle when a plug-in object is built; it stays null when
//    the host never calls InitDll, and the editor then finds no pictures.
// [any thread: the handles are atomic]
void SaveModuleHandle(void* handle);
void PublishModuleHandle();
// The published handle, or null before PublishModuleHandle.
void* PublishedModuleHandle();
