/*
 * Smooths each channel with separate rising and falling weights, either directly in compute or as
 * ops that a render plan merges with neighbouring filters; both read the same two factors.
 */
#include "AttackReleaseFilter.h"

#include <limits>
#include <stdexcept>

namespace Zarvo
{

template <typename SampleType>
AttackReleaseFilter<SampleType>::AttackReleaseFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(channels, channels)
{
    // The recursion needs y[−1] at the first frame, so one past output stays in front of each
    // block.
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
    // With release factor 0.9, an input dropping from a settled 1 to 0 gives 0.9, then 0.81.
    for (std::int32_t c = 0; c < this->input_port_count(); ++c)
        detail::smooth_block(this->input_data[static_cast<std::size_t>(c)],
                             this->output_data[static_cast<std::size_t>(c)], frame_count,
                             attack_factor_, release_factor_);
}

template <typename SampleType>
bool AttackReleaseFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    for (std::size_t c = 0; c < this->output_data.size(); ++c)
    {
        detail::FusedOp op{detail::FusedOp::kSmooth};
        op.a = this->input_data[c];
        op.out = this->output_data[c];
        // Pointers, not copies: the setters don't invalidate plans, so a recorded op must see a
        // factor changed between blocks.
        op.setting = &attack_factor_;
        op.release = &release_factor_;
        ops.push_back(op);
    }
    return true;
}

template class AttackReleaseFilter<double>;
} // namespace Zarvo
