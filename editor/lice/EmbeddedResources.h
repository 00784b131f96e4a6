#pragma once
#include <cstddef>

// The editor's pictures linked into this binary on systems without module resources: the bytes
// of the "PNG" resource with the given id (101 the background, 102 the knob strip; 201 and 202
// the same at 1.5x, 301 and 302 at 2x, 401 and 402 at 3x), exactly as the files in
// resources/img hold them. Returns false when there is no such resource.
bool LICE_FindEmbeddedResource(int resourceId, const unsigned char** data, std::size_t* size);
