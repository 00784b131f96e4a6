#include "AttackReleaseFilter.h"

#include <limits>
#include <stdexcept>

namespace Zarvo
{
namespace
{
// The recursion for one block, as written, four samples per turn: each step still waits for the
// one before, the unrolling only saves loop overhead (by hand, with a plain tail: the compiler's
// own unrolling puts a jump table in front, which short blocks pay for). Returns false if any
// output is infinite or NaN: an infinite or NaN previous output makes every later one infinite or
// NaN as well, so the last output tells.
template <typename SampleType>
bool smooth(const SampleType* in, SampleType* out, std::int64_t frame_count, SampleType attack,
            SampleType release)
{
    const SampleType attack_weight = 1 - attack;
    const SampleType release_weight = 1 - release;
    SampleType previous = out[-1];
    std::int64_t i = 0;
    if (attack == release)
    {
        // Both directions give the same expression: no comparison needed.
        for (; i + 4 <= frame_count; i += 4)
        {
            out[i] = previous = attack_weight * in[i] + attack * previous;
            out[i + 1] = previous = attack_weight * in[i + 1] + attack * previous;
            out[i + 2] = previous = attack_weight * in[i + 2] + attack * previous;
            out[i + 3] = previous = attack_weight * in[i + 3] + attack * previous;
        }
        for (; i < frame_count; ++i)
            out[i] = previous = attack_weight * in[i] + attack * previous;
        return previous - previous == 0;
    }
    // Both candidates start from `previous` at once; the comparison only picks one. The compiler
    // makes the pick a branch, and that is faster than a select here: in a limiter the gain
    // mostly recovers between short falls, so the direction is well predicted.
    const auto step = [&](SampleType x)
    {
        const SampleType rising = attack_weight * x + attack * previous;
        const SampleType falling = release_weight * x + release * previous;
        return x < previous ? falling : rising;
    };
    for (; i + 4 <= frame_count; i += 4)
    {
        out[i] = previous = step(in[i]);
        out[i + 1] = previous = step(in[i + 1]);
        out[i + 2] = previous = step(in[i + 2]);
        out[i + 3] = previous = step(in[i + 3]);
    }
    for (; i < frame_count; ++i)
        out[i] = previous = step(in[i]);
    return previous - previous == 0;
}

// The same recursion for a block with infinite or NaN values: terms of weight 0 are skipped,
// and a non-finite output is replaced before it becomes history.
template <typename SampleType>
void smooth_guarded(const SampleType* in, SampleType* out, std::int64_t frame_count,
                    SampleType attack, SampleType release)
{
    const SampleType largest = std::numeric_limits<SampleType>::max();
    SampleType previous = out[-1];
    for (std::int64_t i = 0; i < frame_count; ++i)
    {
        const SampleType x = in[i];
        const SampleType k = x < previous ? release : attack;
        SampleType y;
        if (k == 0)
            y = x;
        else if (k == 1)
            y = previous;
        else
            y = (1 - k) * x + k * previous;
        if (y > largest)
            y = largest;
        else if (y < -largest)
            y = -largest;
        else if (y != y)
            y = previous;
        previous = y;
        out[i] = y;
    }
}
} // namespace

template <typename SampleType>
AttackReleaseFilter<SampleType>::AttackReleaseFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(channels, channels)
{
    this->output_history_ = 1;
}

template <typename SampleType> AttackReleaseFilter<SampleType>::~AttackReleaseFilter() = default;

template <typename SampleType> void AttackReleaseFilter<SampleType>::set_attack_factor(double a)
{
    if (a < 0)
        throw std::out_of_range("Attack factor must be positive value");
    attack_factor_ = a;
}

template <typename SampleType> void AttackReleaseFilter<SampleType>::set_release_factor(double r)
{
    if (r < 0)
        throw std::out_of_range("Release factor must be positive value");
    release_factor_ = r;
}

template <typename SampleType>
void AttackReleaseFilter<SampleType>::compute(std::int64_t frame_count)
{
    const SampleType attack = static_cast<SampleType>(attack_factor_);
    const SampleType release = static_cast<SampleType>(release_factor_);
    for (std::int32_t c = 0; c < this->input_port_count(); ++c)
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        // Finite blocks give the same values either way (skipping a zero-weight term of a
        // finite value changes nothing); the guarded pass redoes the rare block that is not.
        if (!smooth(in, out, frame_count, attack, release))
            smooth_guarded(in, out, frame_count, attack, release);
    }
}

template class AttackReleaseFilter<double>;
} // namespace Zarvo
