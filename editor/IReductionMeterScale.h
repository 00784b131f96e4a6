#pragma once
#include "editor/IRectangle.h"

#include <cmath>

// The gain-reduction meter in the editor's header band, in the layout's own (1×) pixels: where a
// reduction in dB sits along its groove. The picture generator draws the empty groove, its marks
// and their numbers into the background; the meter control only lights the groove's inside.
struct IReductionMeterScale
{
    // The whole meter, marks and numbers included (x 90 to 281, y 1 to 11).
    static IRectangle Area() { return IRectangle(90, 1, 282, 12); }
    // The groove's inside, which the lit bar fills from its left end.
    static IRectangle Groove()
    {
        return IRectangle(kGrooveLeft, kGrooveTop, kGrooveRight, kGrooveBottom);
    }

    static constexpr int kGrooveLeft = 104;
    static constexpr int kGrooveRight = 276;
    static constexpr int kGrooveTop = 2;
    static constexpr int kGrooveBottom = 5;
    // The reduction at the groove's right end.
    static constexpr double kFullScaleDb = 24.0;
    // The marks drawn with their numbers.
    static constexpr int kMarkCount = 6;
    static constexpr double kMarksDb[kMarkCount] = {0.0, 1.0, 3.0, 6.0, 10.0, 20.0};

    // How far along the groove (0 to 1) a reduction of db sits: the square root of its share of
    // full scale, so that small reductions get room (1 dB at a fifth, 6 dB at half).
    static double Fraction(double db)
    {
        if (!(db > 0.0))
            return 0.0;
        if (db >= kFullScaleDb)
            return 1.0;
        return std::sqrt(db / kFullScaleDb);
    }
    // The x (1× pixels, fractional) of a reduction of db on the groove.
    static double Position(double db)
    {
        return kGrooveLeft + Fraction(db) * (kGrooveRight - kGrooveLeft);
    }
};
