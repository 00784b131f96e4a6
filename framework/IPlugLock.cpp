/*
 * Implements the plug-in lock twice, chosen at compile time: on Windows the constructor builds a
 * CRITICAL_SECTION inside the object's own bytes and the other members reach it through Section;
 * elsewhere they forward to the mutex.
 */
#include "framework/IPlugLock.h"

#ifdef _WIN32
#include <new>
#include <windows.h>

namespace
{
CRITICAL_SECTION* Section(unsigned char* storage)
{
    // std::launder turns the storage address into a pointer to the CRITICAL_SECTION living there,
    // so this is valid only after the constructor has placed one.
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
} // namespace

IPlugLock::IPlugLock()
{
    // Checked in a member, where the private storage can be named.
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof criticalSection,
                  "the storage in IPlugLock must hold a CRITICAL_SECTION");
    static_assert(alignof(CRITICAL_SECTION) <= alignof(void*),
                  "the storage in IPlugLock must be aligned for a CRITICAL_SECTION");
    InitializeCriticalSection(new (criticalSection) CRITICAL_SECTION);
}

IPlugLock::~IPlugLock()
{
    DeleteCriticalSection(Section(criticalSection));
}

void IPlugLock::Lock()
{
    EnterCriticalSection(Section(criticalSection));
}

bool IPlugLock::TryLock()
{
    return TryEnterCriticalSection(Section(criticalSection)) != 0;
}

void IPlugLock::Unlock()
{
    LeaveCriticalSection(Section(criticalSection));
}

#else

IPlugLock::IPlugLock() = default;

IPlugLock::~IPlugLock() = default;

void IPlugLock::Lock()
{
    mutex.lock();
}

bool IPlugLock::TryLock()
{
    return mutex.try_lock();
}

void IPlugLock::Unlock()
{
    mutex.unlock();
}

#endif
