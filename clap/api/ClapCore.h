#pragma once
// The core of our own declarations of the CLAP 1.2 plug-in interface (written to match the
// published binary interface of 1.2.10): plain C types, constants and the version record. Every
// header of this folder is valid C as well as C++; structs have natural layout (no packing).
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

#ifdef __cplusplus
extern "C"
{
#endif

    typedef uint32_t clap_id;
    typedef int64_t clap_beattime; // beats × CLAP_BEATTIME_FACTOR
    typedef int64_t clap_sectime;  // seconds × CLAP_SECTIME_FACTOR

    static const clap_id CLAP_INVALID_ID = 0xFFFFFFFFu;

    enum
    {
        CLAP_NAME_SIZE = 256, // bytes of a display-name buffer, terminator included
        CLAP_PATH_SIZE = 1024,
    };

    static const int64_t CLAP_BEATTIME_FACTOR = 2147483648LL;
    static const int64_t CLAP_SECTIME_FACTOR = 2147483648LL;

    // The interface version each side was built against. Compatible means major >= 1; minor and
    // revision are never compared.
    typedef struct clap_version
    {
        uint32_t major;
        uint32_t minor;
        uint32_t revision;
    } clap_version_t;

#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 10
#define CLAP_VERSION_INIT                                                                          \
    {                                                                                              \
        CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION                              \
    }

    static inline bool clap_version_is_compatible(const clap_version_t v)
    {
        return v.major >= 1;
    }

#ifdef __cplusplus
}
#endif
