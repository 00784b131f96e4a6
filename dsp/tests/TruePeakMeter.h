#pragma once
#include <vector>

// A 16× oversampling true-peak meter for the tests, independent of the ceiling's own detector:
// 15 interpolated points between each pair of samples, each from a Kaiser-windowed sinc over 96
// samples (48 each side; a stop band far below the 0.01 dB the tests care about). It looks
// between samples only where a sample within two of the pair exceeds `floor` (the samples
// themselves always count), which keeps it fast on material with quiet stretches. Nothing is
// interpolated within 48 samples of either end, where the zeros beyond would ring.
double true_peak_16x(const std::vector<double>& x, double floor);
