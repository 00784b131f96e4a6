/*
 * Covers parameters from single objects up to the edit controller. Parameters are created with new
 * and handed to a ParameterContainer, which takes over their reference, and a controller finds
 * them there by ID to convert, print and parse values. Two local subclasses help: one replaces the
 * conversion curve to show that the controller calls the registered object's own methods, the
 * other reports its destruction. Parameters that never enter a container are released by the test
 * itself.
 */
#include "TestObjects.h"
#include "vst3/api/ParameterContainer.h"
#include "vst3/api/RangeParameter.h"
#include "vst3/api/StringListParameter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace testobjects;

// A range whose plain value follows the square of the normalised value, as a binding with its
// own curve would supply.
class SquareCurveParameter : public RangeParameter
{
public:
    SquareCurveParameter(const TChar* title, ParamID id, ParamValue minValue, ParamValue maxValue)
        : RangeParameter(title, id, u"ms", minValue, maxValue)
    {
    }
    // With a range of 0 to 100, a value of 0.5 gives 0 + 0.25 × 100 = 25.
    ParamValue toPlain(ParamValue value) const override
    {
        return minPlain + value * value * (maxPlain - minPlain);
    }
    // Must stay the exact inverse of toPlain. It needs maxPlain above minPlain and a plain value
    // no lower than minPlain, since the root of a negative number is NaN.
    ParamValue toNormalized(ParamValue plain) const override
    {
        return std::sqrt((plain - minPlain) / (maxPlain - minPlain));
    }
};

class FlaggedParameter : public Parameter
{
public:
    FlaggedParameter(ParamID id, bool* destroyedFlag)
        : Parameter(u"F", id), destroyed(destroyedFlag)
    {
    }

protected:
    // Being protected, it rules out delete and stack objects in the tests; the object goes away
    // through release(). The flag pointer must not be null.
    ~FlaggedParameter() override { *destroyed = true; }

private:
    bool* destroyed;
};

// Returns a string object so that comparisons look at the characters and not at array addresses.
// It uses EXPECT because gtest's ASSERT macros work only in functions returning void; if the
// lookup fails with nothing written, the result is empty.
std::u16string textOf(EditController& controller, ParamID id, ParamValue value)
{
    String128 text{};
    EXPECT_EQ(controller.getParamStringByValue(id, value, text), kResultTrue);
    return text;
}

TEST(ParameterContainer, KeepsRegistrationOrderAndFindsById)
{
    ParameterContainer container;
    container.addParameter(new Parameter(u"Preset", 0x70727374));
    container.addParameter(new Parameter(u"Bypass", 0x62706173));
    container.addParameter(new Parameter(u"Attack", 0));
    bool destroyed = false;
    // ID 0 already belongs to "Attack". The container drops the refused object, so the caller must
    // not release or use it afterwards.
    EXPECT_EQ(container.addParameter(new FlaggedParameter(0, &destroyed)), nullptr);
    EXPECT_TRUE(destroyed); // a second ID 0 is refused and released
    EXPECT_EQ(container.addParameter(nullptr), nullptr);

    ASSERT_EQ(container.getParameterCount(), 3);
    EXPECT_EQ(container.getParameterByIndex(0)->getInfo().id, 0x70727374u);
    EXPECT_EQ(container.getParameterByIndex(1)->getInfo().id, 0x62706173u);
    EXPECT_EQ(container.getParameterByIndex(2)->getInfo().id, 0u);
    EXPECT_EQ(container.getParameterByIndex(3), nullptr);
    EXPECT_EQ(container.getParameter(0x62706173), container.getParameterByIndex(1));
    EXPECT_EQ(container.getParameter(5), nullptr);

    bool removed = false;
    container.addParameter(new FlaggedParameter(9, &removed));
    container.removeAll();
    // The container held the only reference, so emptying it destroys the parameter.
    EXPECT_TRUE(removed);
    EXPECT_EQ(container.getParameterCount(), 0);
}

TEST(EditController, ParameterInfoInRegistrationOrder)
{
    auto* effect = new TestEffect;
    auto* preset = new Parameter(u"Preset", 0x70727374, nullptr, 0.0, 2,
                                 ParameterInfo::kIsProgramChange, kRootUnitId);
    effect->parameters.addParameter(preset);
    // The final numbers are step count 0 for a continuous range, flags 1, which is kCanAutomate,
    // and unit ID 2.
    effect->parameters.addParameter(
        new RangeParameter(u"Threshold", 0, u"dB", -30.0, 0.0, -10.0, 0, 1, 2, u"Thr"));
    ASSERT_EQ(effect->getParameterCount(), 2);

    ParameterInfo info{};
    ASSERT_EQ(effect->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 0x70727374u);
    EXPECT_EQ(std::u16string(info.title), u"Preset");
    EXPECT_EQ(info.stepCount, 2);
    EXPECT_EQ(info.flags, ParameterInfo::kIsProgramChange);

    ASSERT_EQ(effect->getParameterInfo(1, info), kResultTrue);
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(std::u16string(info.title), u"Threshold");
    EXPECT_EQ(std::u16string(info.shortTitle), u"Thr");
    EXPECT_EQ(std::u16string(info.units), u"dB");
    EXPECT_EQ(info.unitId, 2);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    // The default of -10 dB is stored normalised: (-10 + 30) / 30 = 20 / 30.
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 20.0 / 30.0);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(0), 20.0 / 30.0); // starts at the default

    EXPECT_EQ(effect->getParameterInfo(2, info), kResultFalse);
    EXPECT_EQ(effect->getParameterInfo(-1, info), kResultFalse);
    effect->release();
}

TEST(EditController, ConversionsUseTheRegisteredObject)
{
    auto* effect = new TestEffect;
    effect->parameters.addParameter(new SquareCurveParameter(u"Attack", 0, 0.0, 100.0));
    effect->parameters.addParameter(new RangeParameter(u"Gain", 1, u"dB", -12.0, 12.0, 0.0));

    EXPECT_DOUBLE_EQ(effect->normalizedParamToPlain(0, 0.5), 25.0); // the subclass's curve
    EXPECT_DOUBLE_EQ(effect->plainParamToNormalized(0, 25.0), 0.5);
    // A straight line from -12 to 12: -12 + 0.25 × 24 = -6.
    EXPECT_DOUBLE_EQ(effect->normalizedParamToPlain(1, 0.25), -6.0);
    EXPECT_DOUBLE_EQ(effect->plainParamToNormalized(1, 99.0), 1.0); // clamped to the range
    EXPECT_DOUBLE_EQ(effect->normalizedParamToPlain(7, 0.3), 0.3);  // unknown ID: unchanged
    EXPECT_DOUBLE_EQ(effect->plainParamToNormalized(7, 42.0), 42.0);

    EXPECT_EQ(textOf(*effect, 0, 0.5), u"25.0000"); // precision 4 by default
    // Precision belongs to the single parameter, so only Gain prints one decimal.
    effect->parameters.getParameter(1)->setPrecision(1);
    EXPECT_EQ(textOf(*effect, 1, 0.25), u"-6.0");
    String128 text{};
    EXPECT_EQ(effect->getParamStringByValue(7, 0.5, text), kResultFalse);

    ParamValue value = -1.0;
    // The spaces around the number are ignored, and the parsed 49 goes through the subclass's
    // curve: sqrt(49 / 100) = 0.7.
    TChar typed[] = u" 49 ";
    ASSERT_EQ(effect->getParamValueByString(0, typed, value), kResultTrue);
    EXPECT_DOUBLE_EQ(value, 0.7);
    TChar junk[] = u"fast";
    // Text that is not a number leaves the output value as it was, so the earlier 0.7 must
    // survive.
    EXPECT_EQ(effect->getParamValueByString(0, junk, value), kResultFalse);
    EXPECT_DOUBLE_EQ(value, 0.7);
    EXPECT_EQ(effect->getParamValueByString(7, typed, value), kResultFalse);

    // An out-of-range value is not an error; it is limited to 1.0 and stored.
    EXPECT_EQ(effect->setParamNormalized(1, 1.5), kResultTrue);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(1), 1.0);
    EXPECT_EQ(effect->setParamNormalized(7, 0.5), kResultFalse);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(7), 0.0);
    effect->release();
}

TEST(RangeParameter, SteppedRangeMapsToWholeSteps)
{
    auto* steps = new RangeParameter(u"Mode", 3, nullptr, 0.0, 4.0, 1.0, 4);
    EXPECT_DOUBLE_EQ(steps->getNormalized(), 0.25);
    // Four steps give five plain values, each covering a fifth of the range. The results fit
    // floor(value × 5) capped at 4: 0.19 gives 0, 0.2 gives 1, and 1.0 would give 5 without the
    // cap.
    const double cases[][2] = {{0.0, 0.0}, {0.19, 0.0}, {0.2, 1.0},
                               {0.5, 2.0}, {0.99, 4.0}, {1.0, 4.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_DOUBLE_EQ(steps->toPlain(c[0]), c[1]);
    }
    String128 text{};
    steps->toString(0.5, text);
    // A stepped parameter prints whole numbers, without the four default decimals.
    EXPECT_EQ(std::u16string(text), u"2");
    steps->release();
}

TEST(StringListParameter, EntriesAreAppendedOneAtATime)
{
    // Flags passed in are kept exactly, while the list made further down with none gets the
    // automate and list flags.
    auto* bypass = new StringListParameter(u"Bypass", 0x62706173, nullptr, 0x10009);
    EXPECT_EQ(bypass->getInfo().stepCount, 0);
    bypass->appendString(u"off");
    bypass->appendString(u"on");
    // The step count is one less than the number of entries, and an empty list also reports 0.
    EXPECT_EQ(bypass->getInfo().stepCount, 1);
    EXPECT_EQ(bypass->getInfo().flags, 0x10009);
    EXPECT_EQ(bypass->getStringCount(), 2);
    EXPECT_EQ(bypass->getString(2), nullptr);

    String128 text{};
    bypass->toString(0.0, text);
    EXPECT_EQ(std::u16string(text), u"off");
    // Two entries split the range in half, so 0.6 falls in the second.
    bypass->toString(0.6, text);
    EXPECT_EQ(std::u16string(text), u"on");
    EXPECT_DOUBLE_EQ(bypass->toPlain(1.0), 1.0);

    ParamValue value = 0.0;
    EXPECT_TRUE(bypass->fromString(u"on", value));
    EXPECT_DOUBLE_EQ(value, 1.0);
    // Only a known entry is accepted, and a miss leaves the value at 1.0.
    EXPECT_FALSE(bypass->fromString(u"maybe", value));
    EXPECT_DOUBLE_EQ(value, 1.0);

    auto* list = new StringListParameter(u"Shape", 4);
    EXPECT_EQ(list->getInfo().flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    list->release();
    bypass->release();
}
} // namespace
