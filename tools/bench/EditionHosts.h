#pragma once
// The LV2 and CLAP editions driven the way their hosts drive them, in this process: one object
// each, set up at 44100 Hz with the bench's settings, whose process takes one block of 32-bit
// host buffers through the edition's own audio entry (LV2 run, CLAP process), the reduction
// reading reported as each host takes it.
#include <cstdint>
#include <memory>

class Lv2Side
{
public:
    explicit Lv2Side(std::int32_t max_block);
    ~Lv2Side();
    Lv2Side(const Lv2Side&) = delete;
    Lv2Side& operator=(const Lv2Side&) = delete;
    void process(const float* in, float* out, std::int32_t n);
    // [between blocks] Sets the control port of a parameter (by index), in its own units.
    void set_control(int param, float value);

private:
    struct Instance;
    std::unique_ptr<Instance> instance;
};

class ClapSide
{
public:
    explicit ClapSide(std::int32_t max_block);
    ~ClapSide();
    ClapSide(const ClapSide&) = delete;
    ClapSide& operator=(const ClapSide&) = delete;
    void process(const float* in, float* out, std::int32_t n);

private:
    struct Instance;
    std::unique_ptr<Instance> instance;
};
