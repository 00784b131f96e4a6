#pragma once
#include <string>

// The output file under construction: a hidden temporary file in the target's folder that is
// renamed over the target only by Commit, so a render that fails (or is interrupted by SIGINT,
// SIGTERM or SIGHUP) never leaves a half-written target, and the target may be the input. The
// file takes the mode of the target it replaces, or 0666 less the umask for a new one.
// At most four at a time per process (the signal handler knows four paths).
class TemporaryOutput
{
public:
    TemporaryOutput() = default;
    ~TemporaryOutput(); // removes the temporary file unless committed
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // False with a one-line `error` when the target's folder takes no new file.
    bool Create(const std::string& target, std::string& error);
    // The open descriptor of the temporary file; the caller may hand it on (and close it).
    int Descriptor() const { return descriptor; }
    const std::string& Path() const { return path; }
    // Renames the temporary file over the target.
    bool Commit(std::string& error);

private:
    void Remove();

    std::string target;
    std::string path;
    int descriptor = -1;
    char* slot = nullptr; // the signal handler's copy of `path`
};
