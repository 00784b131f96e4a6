/*
 * Holds the module handle in two atomics; a saved handle stays hidden from readers until
 * PublishModuleHandle copies it over.
 */
#include "framework/ModuleHandle.h"

#include <atomic>

namespace
{
std::atomic<void*> savedHandle{nullptr};
std::atomic<void*> publishedHandle{nullptr};
} // namespace

void SaveModuleHandle(void* handle)
{
    savedHandle.store(handle);
}

void PublishModuleHandle()
{
    publishedHandle.store(savedHandle.load());
}

void* PublishedModuleHandle()
{
    return publishedHandle.load();
}
