/*
 * Links two PNG files into the binary and finds them by id. The asm block brackets each picture's
 * bytes with two labels, the table pairs an id with its labels, and the lookup walks that table.
 * The caller gets a pointer straight into the module's read-only data, so it must neither write to
 * it nor free it.
 */
#include "editor/lice/EmbeddedResources.h"

// The files' bytes, assembled in as read-only data; each picture is bracketed by a begin and an
// end symbol, hidden so that the module exports nothing of them.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl zarvo_picture_101_begin\n.hidden zarvo_picture_101_begin\n"
    ".globl zarvo_picture_101_end\n.hidden zarvo_picture_101_end\n"
    "zarvo_picture_101_begin:\n"
    ".incbin \"" ZARVO_PICTURE_DIR "/Background.png\"\n"
    "zarvo_picture_101_end:\n"
    ".balign 16\n"
    ".globl zarvo_picture_102_begin\n.hidden zarvo_picture_102_begin\n"
    ".globl zarvo_picture_102_end\n.hidden zarvo_picture_102_end\n"
    "zarvo_picture_102_begin:\n"
    ".incbin \"" ZARVO_PICTURE_DIR "/KNB02uni43.png\"\n"
    "zarvo_picture_102_end:\n"
    ".previous\n");

extern "C" const unsigned char zarvo_picture_101_begin[];
extern "C" const unsigned char zarvo_picture_101_end[];
extern "C" const unsigned char zarvo_picture_102_begin[];
extern "C" const unsigned char zarvo_picture_102_end[];

namespace
{
struct EmbeddedResource
{
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};

// Each end label sits directly after its picture's last byte, so end minus begin is the exact file
// size; the alignment padding before picture 102 isn't counted in 101.
const EmbeddedResource resources[] = {
    {101, zarvo_picture_101_begin, zarvo_picture_101_end},
    {102, zarvo_picture_102_begin, zarvo_picture_102_end},
};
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
