// The module's entry points besides GetPluginFactory. The module exports exactly these and
// GetPluginFactory (ZarvoLimiter.def on Windows, ZarvoLimiter.map on Linux).
#include "editor/IGraphics.h"
#include "framework/ModuleHandle.h"
#include "module/PluginFactory.h"

#if defined(_WIN32)
#include <windows.h>

// [loader thread] Saves the module's handle when the module is attached to the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SaveModuleHandle(instance);
    return TRUE;
}

// [main thread] Called by the host right after loading: publishes the module handle.
extern "C" bool InitDll()
{
    PublishModuleHandle();
    return true;
}

// [main thread] Called by the host before unloading, with every instance released: the
// editor's cached pictures and fonts go.
extern "C" bool ExitDll()
{
    IGraphics::ReleaseCaches();
    return true;
}
#else
// [main thread] Called by the host right after dlopen, with the dlopen handle.
extern "C" ZARVO_MODULE_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    SaveModuleHandle(sharedLibraryHandle);
    PublishModuleHandle();
    return true;
}

// [main thread] Called by the host before dlclose, with every instance released: the editor's
// cached pictures and fonts go.
extern "C" ZARVO_MODULE_EXPORT bool ModuleExit()
{
    IGraphics::ReleaseCaches();
    return true;
}
#endif
