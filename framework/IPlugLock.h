#pragma once

#ifndef _WIN32
#include <mutex>
#endif

// The plug-in lock: one recursive lock per plug-in object. A thread that holds it may take it
// again. On Windows it is a critical section (windows.h stays out of this header); elsewhere a
// std::recursive_mutex.
class IPlugLock
{
public:
    IPlugLock();
    ~IPlugLock();
    IPlugLock(const IPlugLock&) = delete;
    IPlugLock& operator=(const IPlugLock&) = delete;

    // [any thread] Waits until the lock is free or already held by this thread.
    void Lock();
    // [any thread] Takes the lock when it is free or already held by this thread; false, without
    // waiting, when another thread holds it.
    bool TryLock();
    // [the thread that holds it] Gives back one level of Lock() or a successful TryLock().
    void Unlock();

private:
#ifdef _WIN32
    // Room for a CRITICAL_SECTION (40 bytes on 64-bit Windows, 24 on 32-bit); the source file
    // checks the size against the real type.
    alignas(void*) unsigned char criticalSection[sizeof(void*) == 8 ? 40 : 24];
#else
    std::recursive_mutex mutex;
#endif
};

// Holds an IPlugLock for the lifetime of the guard.
class IPlugLockGuard
{
public:
    explicit IPlugLockGuard(IPlugLock& toHold) : lock(toHold) { lock.Lock(); }
    ~IPlugLockGuard() { lock.Unlock(); }
    IPlugLockGuard(const IPlugLockGuard&) = delete;
    IPlugLockGuard& operator=(const IPlugLockGuard&) = delete;

private:
    IPlugLock& lock;
};
