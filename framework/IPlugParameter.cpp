#include "framework/IPlugParameter.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Copies text into a 32-byte field, cutting it at 31 characters; a missing text is empty.
void CopyText(char (&field)[32], const char* text)
{
    if (text == nullptr)
        text = "";
    std::snprintf(field, sizeof field, "%s", text);
}

// Truncates toward zero like a cast to int, but saturates instead of overflowing; a value that
// is not a number gives 0.
int TruncateToInt(double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // values outside int.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the leading decimal number of text: white space, an optional sign, digits with at
// most one decimal point (at least one digit), and an exponent when digits follow its 'e'.
// 0 when the text has none. The words and hexadecimal forms the standard conversion also reads
// ("nan", "inf", "0x1p3") are no decimal numbers: typed "nan" must not reach the host.
std::size_t DecimalNumberLength(const char* text)
{
    // Traced for "-3.5e2dB": the sign, "3", the point and "5" bring i to 4, the exponent moves it
    // to 6, and "dB" is left out.
    std::size_t i = 0;
    while (std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    std::size_t digits = 0;
    for (; IsDigit(text[i]); ++i)
        ++digits;
    if (text[i] == '.')
    {
        for (++i; IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0;
    if (text[i] == 'e' || text[i] == 'E')
    {
        // Looks ahead with its own index, so an 'e' without digits stays outside the number: "3eq"
        // has length 1.
        std::size_t e = i + 1;
        if (text[e] == '+' || text[e] == '-')
            ++e;
        if (IsDigit(text[e]))
        {
            while (IsDigit(text[e]))
                ++e;
            i = e;
        }
    }
    return i;
}
} // namespace

void IPlugParameter::DefineContinuous(const char* paramName, double defaultPlain, double min,
                                      double max, double quantum, const char* unit,
                                      const char* groupName)
{
    // The other Define operations set their kind before calling this, so only a parameter still
    // undefined becomes continuous.
    if (kind == kParamNone)
        kind = kParamContinuous;
    CopyText(name, paramName);
    CopyText(unitLabel, unit);
    CopyText(group, groupName);
    SetValue(defaultPlain);
    minimum = min;
    maximum = max;
    step = quantum;
    defaultValue = defaultPlain;

    // Counts how often the step must be multiplied by 10 to become whole: 0.25 goes to 2.5 and
    // then 25, giving 2 decimals. The cap ends the loop for steps such as 1/3 that never get
    // there.
    precision = 0;
    double s = step;
    while (precision < 6 && std::floor(s) != s)
    {
        ++precision;
        s *= 10.0;
    }
    // Because of this reset, SetCurve has an effect only when called after the definition.
    curve = 1.0;
}

void IPlugParameter::DefineSwitch(const char* paramName, int defaultPlain, const char* groupName)
{
    kind = kParamSwitch;
    DefineContinuous(paramName, defaultPlain, 0.0, 1.0, 1.0, "", groupName);
}

void IPlugParameter::DefineInteger(const char* paramName, int defaultPlain, int min, int max,
                                   const char* unit, const char* groupName)
{
    kind = kParamInteger;
    DefineContinuous(paramName, defaultPlain, min, max, 1.0, unit, groupName);
}

void IPlugParameter::DefineList(const char* paramName, int defaultPlain, int entryCount,
                                const char* groupName)
{
    kind = kParamList;
    // The last entry's value is the maximum: 4 entries give the range 0..3.
    DefineContinuous(paramName, defaultPlain, 0.0, entryCount - 1.0, 1.0, "", groupName);
}

void IPlugParameter::SetValueText(int v, const char* text)
{
    // Overwriting in place keeps at most one text per value, so the first match in FindValueText
    // is the only one.
    for (IValueText& entry : valueTexts)
    {
        if (entry.value == v)
        {
            CopyText(entry.text, text);
            return;
        }
    }
    IValueText entry;
    entry.value = v;
    CopyText(entry.text, text);
    valueTexts.push_back(entry);
}

void IPlugParameter::SetCurve(double exponent)
{
    if (std::isfinite(exponent) && exponent > 0.0)
        curve = exponent;
}

void IPlugParameter::SetFromNormalized(double x)
{
    double plain = PlainFromNormalized(x);
    if (kind != kParamContinuous)
        plain = std::floor(plain / step + 0.5) * step;
    // Written so that a NaN fails the comparison and becomes the maximum.
    plain = maximum > plain ? plain : maximum;
    // A curve of 1 (a linear parameter, a list) takes a negative x below the range; an even
    // curve never does (x² ≥ 0), so this changes nothing for those.
    plain = plain < minimum ? minimum : plain;
    SetValue(plain);
}

double IPlugParameter::NormalizeValue(double v) const
{
    if (minimum > v)
        v = minimum;
    else if (v > maximum)
        v = maximum;
    const double fraction = (v - minimum) / (maximum - minimum);
    // x^1 is x: a linear parameter (a reading reported every block) skips the power.
    return curve == 1.0 ? fraction : std::pow(fraction, 1.0 / curve);
}

double IPlugParameter::PlainFromNormalized(double x) const
{
    return std::pow(x, curve) * (maximum - minimum) + minimum;
}

void IPlugParameter::FormatValue(double v, bool isNormalized, char* out) const
{
    double plain = isNormalized ? PlainFromNormalized(v) : v;
    if (const char* text = NamingText(plain))
    {
        std::snprintf(out, 32, "%s", text);
        return;
    }
    FormatNumber(plain, out);
}

void IPlugParameter::FormatNumber(double plain, char* out) const
{
    // Only numbers are inverted; FormatValue looks up value texts with the plain value before it
    // gets here.
    if (invertedDisplay)
        plain = -plain;
    if (precision == 0)
        std::snprintf(out, 32, "%d", TruncateToInt(plain));
    else
        std::snprintf(out, 32, "%.*f", precision, plain);
}

const char* IPlugParameter::UnitTextForHost() const
{
    return NamingText(Value()) != nullptr ? "" : unitLabel;
}

const char* IPlugParameter::ValueText(int i) const
{
    const IValueText* entry = FindValueText(i);
    return entry != nullptr ? entry->text : "";
}

double IPlugParameter::ParseValue(const char* text) const
{
    if (text == nullptr)
        return 0.0;
    // Integer and continuous parameters skip this lookup even when they have value texts, so for
    // them typed text is read as a number. The match is exact, including case.
    if (kind == kParamSwitch || kind == kParamList)
    {
        for (const IValueText& entry : valueTexts)
        {
            if (std::strcmp(entry.text, text) == 0)
                return entry.value;
        }
        return 0.0;
    }
    const std::size_t length = DecimalNumberLength(text);
    // The copy ends where the decimal number does, so strtod cannot read further: "0x1p3" is cut
    // to "0" and gives 0.
    const double parsed =
        length > 0 ? std::strtod(std::string(text, length).c_str(), nullptr) : 0.0;
    return invertedDisplay ? -parsed : parsed;
}

const IValueText* IPlugParameter::FindValueText(int i) const
{
    for (const IValueText& entry : valueTexts)
    {
        if (entry.value == i)
            return &entry;
    }
    return nullptr;
}

const char* IPlugParameter::NamingText(double plain) const
{
    if (valueTexts.empty())
        return nullptr;
    // Truncation lets one text cover a span of fractional values: the text for 0 names everything
    // strictly between -1 and 1.
    const IValueText* entry = FindValueText(TruncateToInt(plain));
    return entry != nullptr && entry->text[0] != '\0' ? entry->text : nullptr;
}
