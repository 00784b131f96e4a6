#pragma once
#include <cstddef>
#include <cstdint>

// The element-wise loops of the filters for double, compiled twice: for the baseline x86-64
// (two doubles per instruction) and, picked once at start-up when the processor and the OS
// support it, for AVX (four per instruction). Both give the same bits: each output is one
// IEEE product either way. `out` may not overlap the inputs except by being equal to one.
namespace Zarvo::detail
{
// out[i] = a[i] × b[i]
void multiply(const double* a, const double* b, double* out, std::int64_t n);
// out[i] = in[i] × factor
void scale(const double* in, double factor, double* out, std::int64_t n);
// out[i] = in[i] × in[i]
void square(const double* in, double* out, std::int64_t n);
// out[i] = in[i]: a loop, not a library call (blocks are short and the call costs more).
void copy(const double* in, double* out, std::int64_t n);
// out[i] = in[i] widened (exact), for a chain fed from 32-bit buffers; no overlap.
void widen(const float* in, double* out, std::int64_t n);
// out[i] = in[i] rounded to the nearest float; no overlap.
void narrow(const double* in, float* out, std::int64_t n);
// Entries of the gain computer's table.
constexpr std::int32_t kGainTableSize = 0x20000;

// The entry a sample reads: trunc(x × scale × 64), which is 0 to 131071 exactly inside the
// table's range; negative, NaN (it fails both tests) and too large indices read the last entry.
inline std::int32_t gain_table_index(double x, double scale)
{
    const double index = (scale * x) * 64;
    const double safe = (index > -1 && index < kGainTableSize) ? index : kGainTableSize - 1;
    return static_cast<std::int32_t>(safe);
}

// The lowest of a[0 .. n), +∞ for none (NaNs are passed over).
double lowest(const double* a, std::int64_t n);

// out[i] = table[gain_table_index(in[i], scale)], with vector index arithmetic.
void lookup_gains(const double* in, double* out, std::int64_t n, double scale, const double* table);

// The attack/release smoother's recursion over one block (see AttackReleaseFilter): with
// p = out[i - 1] (out[-1] the last output before the block), k = release when in[i] < p and
// attack otherwise, out[i] = (1 - k) × in[i] + k × p. An infinite or NaN output never becomes
// history: a block that would give one is computed again the guarded way.
void smooth_block(const double* in, double* out, std::int64_t n, double attack, double release);

// One element-wise filter port of a fused run (see BaseFilter's render plan): what it computes
// for each sample, where its operands and result live, and the settings it reads when the run
// executes (through pointers, so that a change between blocks needs no new plan). Array
// pointers of the graph stay put while the plan holds; a caller's arrays and positions are read
// each block.
struct FusedOp
{
    enum Kind : std::int32_t
    {
        kRead,     // out = the caller's array at *position (float widened), zeros past *frames
        kSquare,   // out = a × a, while *setting (the power's memory factor) is 0
        kLookup,   // out = table[trunc(a × *setting × 64)], clamped as the gain computer does,
                   // while *table_stale equals table_fresh
        kMultiply, // out = a × b; and *minimum = the lowest a of the block, when minimum is set
        kScale,    // out = a × *setting
        kWrite,    // the caller's array at *position = a (narrowed to float), up to *frames
        kSmooth,   // out = smooth_block of a with attack *setting and release *release, out[-1]
                   // the last output before the block
    };
    Kind kind;
    const double* a = nullptr;
    const double* b = nullptr;
    double* out = nullptr;
    const double* setting = nullptr;
    const double* release = nullptr;
    const double* table = nullptr;
    const std::int32_t* table_stale = nullptr;
    std::int32_t table_fresh = 0;
    double* minimum = nullptr;
    // kRead and kWrite: the caller's array (one of the two is set), its length and the frames
    // already read or written, advanced by each block.
    const double* const* double_in = nullptr;
    const float* const* float_in = nullptr;
    double* const* double_out = nullptr;
    float* const* float_out = nullptr;
    const std::int64_t* frames = nullptr;
    std::int64_t* position = nullptr;
};

// (The smoother's kSmooth is not element-wise, but its recursion reads only its own previous
// output, so a run takes it in order like the others.)

// The longest run of ops the render plan fuses.
constexpr std::size_t kMostFusedOps = 16;

// Runs the ops of [begin, end) over a block of n frames, in order, in one walk over the block,
// and returns true; or returns false at once, doing nothing, when an op's settings don't allow
// it in this block (each filter then computes on its own). The same bits as each filter's own
// compute.
using FusedRun = bool (*)(const FusedOp* begin, const FusedOp* end, std::int64_t n);
// [plan time] The loop for a run: one made for its sequence of ops when there is one (the
// limiter's whole chain: read, square, lookup, smooth, multiply by the read samples, scale,
// write; or its two element-wise runs: read, square, lookup, and multiply, scale, write; each op
// reading the one before), which keeps every value in registers from op to op; otherwise one
// that takes a tile of samples through every op in turn.
FusedRun fused_run_for(const FusedOp* begin, const FusedOp* end);
} // namespace Zarvo::detail
