#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Zarvo
{
// The output ceiling: a lookahead limiter for one channel that keeps every sample (kSamplePeak)
// or every intersample peak as well (kTruePeak) at or under a ceiling given in dB. The output is
// the input delayed by latency() samples times a smooth gain (never above 1):
// 1. the detector gives each sample the gain it needs, min(1, ceiling ÷ peak), the peak being
//    |x| or, in kTruePeak, the largest of |x| and the 4× interpolated values on either side;
// 2. a sliding minimum over the lookahead window holds that gain from the window's start;
// 3. a hold (20 ms) and release (60 ms) let it rise again only when no new peak asks for it;
// 4. a moving average over the same window makes the attack smooth and still reaches the
//    needed gain at the peak.
// A plain class, not a graph filter: the plug-in calls it after its chain.
class CeilingLimiter
{
public:
    enum Mode
    {
        kOff = 0,
        kSamplePeak = 1,
        kTruePeak = 2
    };

    CeilingLimiter();
    ~CeilingLimiter();
    CeilingLimiter(const CeilingLimiter&) = delete;
    CeilingLimiter& operator=(const CeilingLimiter&) = delete;

    // Lookahead latency of a mode at a rate, in whole samples: 0 for kOff, at most 1.0 ms in
    // kSamplePeak and at most 1.5 ms in kTruePeak at any rate from 1 Hz to 768 kHz, at least 1
    // for the on-modes (so 1 at rates where a millisecond is less than a sample). A rate outside
    // that range is taken as its nearest end.
    static int latency_samples(Mode mode, double sampleRate);

    // [main thread, not processing] Allocates every buffer for this rate and this largest block
    // (nothing allocates after this; process never allocates) and clears all history; the mode
    // and the ceiling stay, the ceiling at its target at once. maxBlock below 1 counts as 1; a
    // larger block than maxBlock is processed in pieces. Throws std::invalid_argument
    // ("CeilingLimiter: sample rate must be positive") for a rate that is not positive, before
    // anything changes.
    void setup(double sampleRate, int maxBlock);

    // [audio thread or main thread, never concurrently with process] A new mode takes effect
    // with a 5 ms crossfade from the old mode's output to the new one's, so a change while
    // audio runs makes no click; mode() and latency() answer the new mode at once. A mode being
    // switched on first fills its lookahead (latency() samples, the old mode still playing),
    // then the crossfade starts. A value outside the enumeration counts as kOff.
    void set_mode(Mode mode);
    Mode mode() const { return current_mode; }
    // latency_samples(mode(), rate) for the rate of the last setup().
    int latency() const;

    // [audio thread or main thread, never concurrently with process] The ceiling in dB, clamped
    // to −20 .. 0 (a NaN counts as 0). A change moves the ceiling over 10 ms (linear in gain)
    // from where it is to the new value; no output exceeds the highest ceiling of that ramp, and
    // once it has arrived none exceeds the new one.
    void set_ceiling_db(double db);
    double ceiling_db() const { return target_db; }

    // True while the stage must run: the mode is on, or a crossfade to/from Off is still going.
    // When it answers false the caller may skip process() entirely.
    bool active() const;

    // [audio thread] in: n samples of the chain's output; out: n samples written as Sample
    // (double or float; out may alias in when Sample is double). n may be any size from 1
    // upward; blocks longer than the set-up's largest block go in pieces. Output is the input
    // delayed by latency(), times a smooth gain that keeps it under the ceiling; with the mode
    // kOff and no crossfade running it is the input unchanged. Before setup() it writes the
    // input unchanged.
    template <typename Sample> void process(const double* in, Sample* out, int n);

    // The largest reduction of the last process() call, as 1 − lowest applied gain (0 = none).
    double block_reduction() const { return last_reduction; }

    // [main thread, not processing, or audio thread between blocks] Clears history (the delay
    // lines hold zeros, the gains are 1), ends any crossfade at the current mode and puts the
    // ceiling at its target. No allocation.
    void reset();

private:
    class Engine;
    enum
    {
        kSourceCount = 3
    };

    void process_piece(const double* in, double* out, int n);
    void fill_ceiling(int n);

    double rate = 0;
    int max_block = 0;
    Mode current_mode = kOff;
    double target_db = 0;
    double ceiling = 1;        // linear, where the ramp is now (a float value, see fill_ceiling)
    double ceiling_target = 1; // linear, a float value
    double ceiling_step = 0;   // per sample, positive
    int fade_samples = 1;
    int ramp_samples = 1;
    double weight[kSourceCount] = {1, 0, 0}; // of Off, sample-peak and true-peak output
    double last_reduction = 0;
    std::vector<double> ceiling_buffer; // per sample of a piece
    std::vector<double> mix_buffer;     // the mix, or one source's output
    std::vector<double> source_buffer;  // the other source's output while crossfading
    std::vector<double> piece_buffer;   // a piece's output before it is written as Sample
    bool running[kSourceCount] = {false, false, false};
    long long filled[kSourceCount] = {0, 0, 0};    // samples an engine has taken since its reset
    std::unique_ptr<Engine> engines[kSourceCount]; // [0] unused: Off is the input itself
};

extern template void CeilingLimiter::process<double>(const double*, double*, int);
extern template void CeilingLimiter::process<float>(const double*, float*, int);
} // namespace Zarvo
