#include "framework/IPlugParameter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
std::string Format(const IPlugParameter& param, double v)
{
    char text[32];
    param.FormatValue(v, false, text);
    return text;
}
} // namespace

TEST(Parameter, PrecisionFollowsStep)
{
    struct Case
    {
        double step;
        int precision;
    };
    const Case cases[] = {{1.0, 0}, {0.1, 1}, {0.25, 2}, {0.001, 3}, {1e-7, 6}, {5.0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        IPlugParameter param;
        param.DefineContinuous("P", 0.0, 0.0, 10.0, c.step);
        EXPECT_EQ(param.Precision(), c.precision);
        EXPECT_EQ(param.Kind(), kParamContinuous);
    }

    IPlugParameter param;
    param.DefineContinuous("Attack", 10.0, -4.0, 100.0, 0.1, "ms");
    EXPECT_EQ(param.Value(), 10.0);
    EXPECT_EQ(Format(param, 10.0), "10.0");
    EXPECT_EQ(Format(param, -2.0), "-2.0");
    EXPECT_STREQ(param.Label(), "ms");
}

TEST(Parameter, CurveTwoMapping)
{
    IPlugParameter param;
    param.DefineContinuous("Threshold", 0.0, -40.0, 0.0, 0.1, "dB");
    param.SetCurve(2.0);
    param.SetFromNormalized(0.5);
    EXPECT_EQ(param.Value(), -30.0);
    EXPECT_EQ(param.NormalizeValue(-30.0), 0.5);
    EXPECT_EQ(param.NormalizedValue(), 0.5);
    EXPECT_EQ(param.NormalizeValue(5.0), 1.0); // clamped to the range first
    EXPECT_EQ(param.NormalizeValue(-50.0), 0.0);
    EXPECT_EQ(param.PlainFromNormalized(0.5), -30.0);

    // An exponent that would break the mapping is refused.
    param.SetCurve(0.0);
    param.SetCurve(-1.0);
    param.SetCurve(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(param.Curve(), 2.0);
}

TEST(Parameter, SetFromNormalizedStaysInTheRange)
{
    IPlugParameter param;
    param.DefineContinuous("Level", 0.0, 0.0, 100.0, 0.1);
    struct Case
    {
        double x;
        double value;
    };
    const Case cases[] = {
        {1.5, 100.0},
        {std::numeric_limits<double>::quiet_NaN(), 100.0}, // not a number becomes the maximum
        {-0.5, 0.0},                                       // kept at the bottom too
        {0.3, 0.3 * 100.0},                                // continuous: never snapped to the step
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        param.SetFromNormalized(c.x);
        EXPECT_EQ(param.Value(), c.value);
    }
}

TEST(Parameter, NonContinuousKindsRoundToTheStep)
{
    IPlugParameter integer;
    integer.DefineInteger("Voices", 2, 0, 10);
    EXPECT_EQ(integer.Kind(), kParamInteger);
    integer.SetFromNormalized(0.46);
    EXPECT_EQ(integer.Value(), 5.0); // 4.6 rounded half up
    integer.SetFromNormalized(0.44);
    EXPECT_EQ(integer.Value(), 4.0);

    IPlugParameter toggle;
    toggle.DefineSwitch("Power", 1);
    EXPECT_EQ(toggle.Kind(), kParamSwitch);
    EXPECT_EQ(toggle.Value(), 1.0);
    toggle.SetFromNormalized(0.4);
    EXPECT_EQ(toggle.Value(), 0.0);
}

TEST(Parameter, NumberDisplay)
{
    IPlugParameter param;
    param.DefineContinuous("Count", 0.0, -10.0, 10.0, 1.0);
    EXPECT_EQ(Format(param, 2.9), "2"); // truncated toward zero
    EXPECT_EQ(Format(param, -2.9), "-2");
    EXPECT_EQ(Format(param, 1e300), "2147483647"); // saturates instead of overflowing

    param.SetInvertedDisplay(true);
    EXPECT_EQ(Format(param, 3.0), "-3");

    char text[32];
    param.FormatValue(0.5, true, text); // normalised 0.5 is the middle of the range
    EXPECT_STREQ(text, "0");

    IPlugParameter longName;
    longName.DefineContinuous("A name of far more than thirty-one characters", 0.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(std::strlen(longName.Name()), 31u);
}

TEST(Parameter, ValueTexts)
{
    IPlugParameter list;
    list.DefineList("Mode", 0, 3);
    list.SetValueText(0, "Soft");
    list.SetValueText(1, "Hard");
    list.SetValueText(2, "");
    list.SetValueText(1, "Brick"); // replaces the earlier text for 1
    EXPECT_EQ(list.ValueTextCount(), 3);
    EXPECT_EQ(list.Max(), 2.0);

    EXPECT_EQ(Format(list, 1.7), "Brick"); // truncated to the entry's value
    EXPECT_EQ(Format(list, 2.0), "2");     // an empty text falls back to the number
    EXPECT_EQ(Format(list, 5.0), "5");
    EXPECT_STREQ(list.ValueText(0), "Soft");
    EXPECT_STREQ(list.ValueText(7), "");

    IPlugParameter range;
    range.DefineInteger("Octave", 0, 0, 4, "oct");
    range.SetValueText(0, "Off");
    EXPECT_STREQ(range.UnitTextForHost(), ""); // the value text names the value
    range.SetValue(3.0);
    EXPECT_STREQ(range.UnitTextForHost(), "oct");
}

TEST(Parameter, ParseValue)
{
    IPlugParameter number;
    number.DefineContinuous("Gain", 0.0, -40.0, 40.0, 0.1);
    struct Case
    {
        const char* text;
        double value;
    };
    // Only decimal numbers are read: words and hexadecimal forms give 0, so a typed "nan" never
    // reaches the host; an exponent without digits is left unread.
    const Case numbers[] = {
        {"12.5 dB", 12.5}, {"  -3e1x", -30.0}, {"+.5", 0.5},  {"dB 4", 0.0},
        {"", 0.0},         {"nan", 0.0},       {"-inf", 0.0}, {"infinity", 0.0},
        {"0x1p3", 0.0},    {".", 0.0},         {"2e", 2.0},
    };
    for (const Case& c : numbers)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number.ParseValue(c.text), c.value);
    }
    number.SetInvertedDisplay(true);
    EXPECT_EQ(number.ParseValue("5"), -5.0);

    IPlugParameter list;
    list.DefineList("Mode", 0, 2);
    list.SetValueText(0, "Off");
    list.SetValueText(1, "On");
    EXPECT_EQ(list.ParseValue("On"), 1.0);
    EXPECT_EQ(list.ParseValue("on"), 0.0); // exact, case-sensitive match
    EXPECT_EQ(list.ParseValue("1"), 0.0);  // lists match texts, not numbers
}
