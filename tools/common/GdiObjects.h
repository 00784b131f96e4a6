#pragma once
// The GDI objects of this process, for leak checks on Windows.
#include <windows.h>

// All of them, and of those the window DCs with their regions. Wine answers 0 to GetGuiResources;
// there the handle table is walked instead (a handle's low word is its table index, and a handle
// with a zero high word names whatever object holds that index), and window DCs are told apart:
// they are Wine's cache of them, which grows to the most DCs in use at one time and stays. The
// system's own count tells no window DCs apart.
struct GdiObjectCounts
{
    int total = 0;
    int windowDcs = 0;
};

inline GdiObjectCounts CountGdiObjects()
{
    GdiObjectCounts counts;
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (reported != 0)
    {
        counts.total = static_cast<int>(reported);
        return counts;
    }
    for (ULONG_PTR index = 1; index < 0x10000; ++index)
    {
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index));
        if (type != 0)
            ++counts.total;
        if (type == OBJ_DC || type == OBJ_REGION)
            ++counts.windowDcs;
    }
    return counts;
}
