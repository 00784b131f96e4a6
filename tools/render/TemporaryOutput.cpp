/*
 * Writes an output under a temporary name and swaps it into place with one rename. Create records
 * the temporary path twice, in `path` for the object and in a slot of `pendingPaths` for the
 * signal handler, which cannot reach the objects. Commit and Remove empty both, so an empty `path`
 * means there is nothing left to rename or delete, and the destructor does nothing after a Commit.
 */
#include "TemporaryOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The temporary files the signal handler removes; empty slots hold "".
constexpr int kPendingSlots = 4;
char pendingPaths[kPendingSlots][4096];

// Calls only async-signal-safe functions. Restoring the default action and raising the signal
// again makes the process die of that signal, so its parent sees an interruption and not a normal
// exit.
void RemovePendingAndDie(int signal)
{
    for (char* pending : pendingPaths)
    {
        if (pending[0] != 0)
            unlink(pending);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

char* FreeSlot()
{
    for (char* pending : pendingPaths)
    {
        if (pending[0] == 0)
            return pending;
    }
    return nullptr;
}

void WatchSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, RemovePendingAndDie);
}

std::string FolderOf(const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string NameOf(const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}
} // namespace

TemporaryOutput::~TemporaryOutput()
{
    Remove();
}

bool TemporaryOutput::Create(const std::string& wanted, std::string& error)
{
    struct stat existing;
    const bool exists = stat(wanted.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
    {
        error = "cannot write " + wanted + ": it is a folder";
        return false;
    }
    target = wanted;
    // rename cannot cross file systems, so the temporary file is a neighbour of the target:
    // `out/a.wav` gives `out/.a.wav.XXXXXX`, whose X's mkstemp replaces in the buffer.
    std::string name = FolderOf(wanted) + "/." + NameOf(wanted) + ".XXXXXX";
    slot = FreeSlot();
    if (slot == nullptr)
    {
        error = "cannot write " + wanted + ": too many outputs";
        return false;
    }
    if (name.size() >= sizeof(pendingPaths[0]))
    {
        error = "cannot write " + wanted + ": the path is too long";
        return false;
    }
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    WatchSignals();
    descriptor = mkstemp(buffer.data());
    if (descriptor < 0)
    {
        error = "cannot write " + wanted + ": " + std::strerror(errno);
        return false;
    }
    path = buffer.data();
    std::memcpy(slot, path.c_str(), path.size() + 1);
    mode_t mode = 0;
    if (exists)
    {
        mode = existing.st_mode & 07777;
    }
    else
    {
        // The umask can only be read by setting it, hence the second call that puts it back.
        // mkstemp creates files as 0600, so the mode is set by hand: a mask of 022 gives 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(descriptor, mode);
    return true;
}

bool TemporaryOutput::Commit(std::string& error)
{
    if (path.empty())
    {
        error = "nothing to write";
        return false;
    }
    if (std::rename(path.c_str(), target.c_str()) != 0)
    {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    path.clear();
    slot[0] = 0;
    return true;
}

void TemporaryOutput::Remove()
{
    if (path.empty())
        return;
    slot[0] = 0;
    unlink(path.c_str());
    path.clear();
}
