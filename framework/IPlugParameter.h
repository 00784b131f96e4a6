#pragma once
#include <atomic>
#include <vector>

// The kind of a parameter, fixed when it is defined.
enum ParamKind : int
{
    kParamNone = 0,       // not yet defined
    kParamSwitch = 1,     // two states; offered to the host as a list
    kParamInteger = 2,    // whole numbers, quantised to the step
    kParamList = 3,       // one of several entries; offered to the host as a list
    kParamContinuous = 4, // any value in the range
};

// A display text for one integer value of a parameter.
struct IValueText
{
    int value = 0;
    char text[32] = {};
};

// One automatable parameter: a plain value inside [minimum, maximum], its mapping to and from the
// normalised range 0..1 that hosts and editor controls use, and its display texts.
//
// The mapping bends with the curve exponent c: normalised x is the plain value
// x^c × (maximum − minimum) + minimum. With c = 2 the first half of a knob's travel covers the
// first quarter of the range.
//
// The roads a value travels:
// 1. The host stores a normalised value ([main thread] SetFromNormalized, no lock) or delivers one
//    with a block ([audio thread] SetFromNormalized under the plug-in lock).
// 2. The editor sets one through the plug-in base's SetParamFromEditor, under the plug-in lock.
// 3. A state or preset load writes the plain value through SetValue, under the plug-in lock.
// 4. The effect reads Value() under the plug-in lock when it applies a change to its processing.
// The value is the only field that changes after the definition, and it is kept in an atomic
// (relaxed loads and stores) because road 1 writes it while the audio thread may read it. Every
// writer stores the final value once, so a reader never sees a half-computed one.
//
// Texts are single-byte and at most 31 characters; longer ones are cut.
class IPlugParameter
{
public:
    IPlugParameter() = default;
    IPlugParameter(const IPlugParameter&) = delete;
    IPlugParameter& operator=(const IPlugParameter&) = delete;

    // [constructing thread] Defines a range parameter. The kind becomes kParamContinuous unless a
    // kind was set before (the other Define operations use this to share the definition). The
    // value becomes the default, the display precision follows from the step (0.1 gives one
    // decimal, 1 none, at most 6), and the curve is reset to 1.
    void DefineContinuous(const char* name, double defaultValue, double minimum, double maximum,
                          double step, const char* unitLabel = "", const char* group = "");
    // [constructing thread] A two-state parameter: range 0..1, step 1.
    void DefineSwitch(const char* name, int defaultValue, const char* group = "");
    // [constructing thread] Whole numbers from minimum to maximum, step 1.
    void DefineInteger(const char* name, int defaultValue, int minimum, int maximum,
                       const char* unitLabel = "", const char* group = "");
    // [constructing thread] A list of entryCount entries, the values 0 .. entryCount − 1; name the
    // entries with SetValueText.
    void DefineList(const char* name, int defaultValue, int entryCount, const char* group = "");
    // [constructing thread] Sets the text shown for an integer value, replacing an earlier text
    // for the same value.
    void SetValueText(int value, const char* text);
    // [constructing thread] Sets the curve exponent. A zero, negative or non-finite exponent
    // would make the mapping meaningless; it is ignored and the curve stays as it was.
    void SetCurve(double exponent);
    void SetInvertedDisplay(bool inverted) { invertedDisplay = inverted; }
    void SetAutomatable(bool canAutomate) { automatable = canAutomate; }
    // [constructing thread] Makes the parameter a reading the plug-in reports (a meter): the
    // effect stores its value every block, hosts may show it but not set or automate it, and it
    // is neither saved nor part of presets.
    void SetOutput(bool isOutput)
    {
        output = isOutput;
        if (isOutput)
            automatable = false;
    }

    // [any thread] Sets the value from normalised x: x^curve mapped onto the range, rounded to
    // the step for every kind but kParamContinuous, then kept inside the range (a negative x
    // reaches below it only where the curve is odd, as for a list); a result that is not a
    // number becomes the maximum.
    void SetFromNormalized(double x);
    // [any thread] Writes the plain value as given (the base clamps state values before).
    void SetValue(double plain) { value.store(plain, std::memory_order_relaxed); }
    // [any thread] Normalised form of v, clamped to the range first.
    double NormalizeValue(double v) const;
    // [any thread] Normalised form of the current value.
    double NormalizedValue() const { return NormalizeValue(Value()); }
    // [any thread] Plain value of normalised x; no rounding to the step and no clamping.
    double PlainFromNormalized(double x) const;

    // [any thread] Writes the display text of v (plain, or normalised when isNormalized) into out,
    // which holds at least 32 bytes: a value text when one exists for v truncated to an integer,
    // otherwise the number, negated when the display is inverted, with the precision's decimals
    // ("%d" of the truncated value when the precision is 0).
    void FormatValue(double v, bool isNormalized, char* out) const;
    // [any thread] Display text of the current value.
    void FormatValue(char* out) const { FormatValue(Value(), false, out); }
    // [any thread] FormatValue's number for plain, whatever value texts exist (at least 32
    // bytes in out): what a text entry starts with.
    void FormatNumber(double plain, char* out) const;
    // [any thread] The unit for the host: empty when a value text already names the current
    // value, else the unit label.
    const char* UnitTextForHost() const;
    // Text of the first value text for value i; the empty text when there is none.
    const char* ValueText(int i) const;
    int ValueTextCount() const { return static_cast<int>(valueTexts.size()); }
    // Plain value of typed text: for switches and lists the value of the entry whose text equals
    // it (0 when none does); for the other kinds its leading decimal number (0 when it has none),
    // negated when the display is inverted.
    double ParseValue(const char* text) const;

    ParamKind Kind() const { return kind; }
    double Value() const { return value.load(std::memory_order_relaxed); }
    double Min() const { return minimum; }
    double Max() const { return maximum; }
    double Step() const { return step; }
    double Curve() const { return curve; }
    double Default() const { return defaultValue; }
    int Precision() const { return precision; }
    const char* Name() const { return name; }
    const char* Label() const { return unitLabel; }
    const char* Group() const { return group; }
    bool InvertedDisplay() const { return invertedDisplay; }
    bool Automatable() const { return automatable; }
    bool IsOutput() const { return output; }

private:
    const IValueText* FindValueText(int i) const;
    // The value text that names plain (truncated to an integer), or nullptr when there is none or
    // it is empty: then the number is shown.
    const char* NamingText(double plain) const;

    ParamKind kind = kParamNone;
    std::atomic<double> value{0.0};
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 1.0;
    double curve = 1.0;
    double defaultValue = 0.0;
    int precision = 0;
    char name[32] = {};
    char unitLabel[32] = {};
    char group[32] = {};
    bool invertedDisplay = false;
    bool automatable = true;
    bool output = false;
    std::vector<IValueText> valueTexts;
};
