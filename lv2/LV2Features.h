#pragma once
#include <cstring>
#include <lv2/core/lv2.h>

// The data of the host's feature with this URI (borrowed, as long as the instance lives), or null
// when the host offers none: the list ends at a null entry and may itself be null.
inline void* FindLV2Feature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
    {
        if (std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    }
    return nullptr;
}
