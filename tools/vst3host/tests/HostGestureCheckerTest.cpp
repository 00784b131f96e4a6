// The checking component handler: which sequences of edit notices break the gesture rules.
#include "vst3host/HostGestureChecker.h"

#include "vst3host/InterfacePtr.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace vst3host;

// Plays each row's notices into a new checker and compares the number of breaks, the start of the
// first message and the count of values sent outside a gesture.
TEST(HostGestureChecker, BreaksOfTheGestureRules)
{
    enum Kind
    {
        B, // beginEdit
        P, // performEdit
        E, // endEdit
        X, // ExpectNoOpenGesture
    };
    // `value` matters only to P, and X ignores `id` too; the zeros there are fillers.
    struct Notice
    {
        Kind kind;
        Vst::ParamID id;
        double value;
    };
    // NaN compares false with both 0 and 1, so a check for "below 0 or above 1" alone would let it
    // pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Breaks and outside values are counted apart: 0.0 without beginEdit gives 0 and 1, 1.5 inside
    // a gesture gives 1 and 0, and -0.001 without one gives 1 and 1.
    const struct
    {
        const char* name;
        std::vector<Notice> notices;
        int breaks;
        const char* first;
        std::int64_t outside; // performEdits outside a gesture
    } cases[] = {
        {"a whole gesture", {{B, 2, 0}, {P, 2, 0.25}, {P, 2, 1.0}, {E, 2, 0}, {X, 0, 0}}, 0, "", 0},
        {"two parameters at once", {{B, 1, 0}, {B, 2, 0}, {E, 1, 0}, {E, 2, 0}}, 0, "", 0},
        {"a value without a gesture", {{P, 3, 0.0}}, 0, "", 1},
        {"second begin",
         {{B, 1, 0}, {B, 1, 0}, {E, 1, 0}},
         1,
         "second beginEdit of parameter 1",
         0},
        {"end without begin", {{E, 4, 0}}, 1, "endEdit of parameter 4 without beginEdit", 0},
        {"end of another parameter",
         {{B, 1, 0}, {E, 2, 0}, {E, 1, 0}},
         1,
         "endEdit of parameter 2 without beginEdit",
         0},
        {"value above 1", {{B, 0, 0}, {P, 0, 1.5}, {E, 0, 0}}, 1, "performEdit of parameter 0", 0},
        {"negative value", {{P, 0, -0.001}}, 1, "performEdit of parameter 0", 1},
        {"not a number", {{P, 0, nan}}, 1, "performEdit of parameter 0", 1},
        {"left open",
         {{B, 3, 0}, {X, 0, 0}, {X, 0, 0}},
         1,
         "beginEdit of parameter 3 without endEdit at the check",
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const InterfacePtr<HostGestureChecker> checker = MakeHostObject<HostGestureChecker>();
        std::vector<double> passedOn;
        // The lambda refers to passedOn, which is destroyed before checker, so performEdit must
        // not be called after this round's vector is gone.
        checker->SetPerformSink([&](Vst::ParamID, Vst::ParamValue v) { passedOn.push_back(v); });
        std::size_t performs = 0;
        for (const Notice& n : c.notices)
        {
            if (n.kind == B)
                checker->beginEdit(n.id);
            else if (n.kind == P)
            {
                EXPECT_EQ(checker->performEdit(n.id, n.value), kResultOk);
                ++performs;
            }
            else if (n.kind == E)
                checker->endEdit(n.id);
            else
                checker->ExpectNoOpenGesture("at the check");
        }
        // "left open" checks twice but expects 1: an open gesture is reported by the first check
        // and not again by the second.
        EXPECT_EQ(checker->Breaks(), c.breaks);
        // rfind from position 0 can match only at the start, so `first` is a prefix and the rest
        // of the message stays free.
        EXPECT_EQ(checker->FirstBreak().rfind(c.first, 0), 0u) << checker->FirstBreak();
        EXPECT_EQ(checker->Totals().performsOutsideGesture, c.outside);
        EXPECT_EQ(passedOn.size(), performs);  // every value reaches the sink, broken or not
        EXPECT_TRUE(checker->Edits().empty()); // nothing is recorded
    }
}
