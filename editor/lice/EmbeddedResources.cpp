#include "editor/lice/EmbeddedResources.h"

// The pictures by id: the background and the knob strip at 1x (101, 102), 1.5x (201, 202), 2x
// (301, 302) and 3x (401, 402), each named once here for the three lists below.
// clang-format off
#define ZARVO_PICTURES(X)                                                                          \
    X(101, "Background.png")      X(102, "KNB02uni43.png")                                         \
    X(201, "Background@1.5x.png") X(202, "KNB02uni43@1.5x.png")                                    \
    X(301, "Background@2x.png")   X(302, "KNB02uni43@2x.png")                                      \
    X(401, "Background@3x.png")   X(402, "KNB02uni43@3x.png")
// clang-format on

// The files' bytes, assembled in as read-only data; each picture is bracketed by a begin and an
// end symbol, hidden so that the module exports nothing of them.
#define ZARVO_PICTURE_DATA(id, file)                                                               \
    ".balign 16\n"                                                                                 \
    ".globl zarvo_picture_" #id "_begin\n.hidden zarvo_picture_" #id "_begin\n"                    \
    ".globl zarvo_picture_" #id "_end\n.hidden zarvo_picture_" #id "_end\n"                        \
    "zarvo_picture_" #id "_begin:\n"                                                               \
    ".incbin \"" ZARVO_PICTURE_DIR "/" file "\"\n"                                                 \
    "zarvo_picture_" #id "_end:\n"
asm(".section .rodata\n" ZARVO_PICTURES(ZARVO_PICTURE_DATA) ".previous\n");

#define ZARVO_PICTURE_SYMBOLS(id, file)                                                            \
    extern "C" const unsigned char zarvo_picture_##id##_begin[];                                   \
    extern "C" const unsigned char zarvo_picture_##id##_end[];
ZARVO_PICTURES(ZARVO_PICTURE_SYMBOLS)

namespace
{
struct EmbeddedResource
{
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};

#define ZARVO_PICTURE_ENTRY(id, file)                                                              \
    EmbeddedResource{id, zarvo_picture_##id##_begin, zarvo_picture_##id##_end},
const EmbeddedResource resources[] = {ZARVO_PICTURES(ZARVO_PICTURE_ENTRY)};
} // namespace

// Both outputs are written on success and on failure, so neither pointer may be null.
bool LICE_FindEmbeddedResource(int resourceId, const unsigned char** data, std::size_t* size)
{
    for (const EmbeddedResource& resource : resources)
    {
        if (resource.id == resourceId)
        {
            *data = resource.begin;
            *size = static_cast<std::size_t>(resource.end - resource.begin);
            return true;
        }
    }
    *data = nullptr;
    *size = 0;
    return false;
}
