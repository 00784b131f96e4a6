#pragma once

// What the plug-in base needs of an editor control: which parameters it shows and how to give
// it their values. The editor's controls implement it; the editor owns them.
class IEditorControl
{
public:
    virtual ~IEditorControl() = default;

    // Index of the parameter the control shows, or a negative number for none.
    virtual int ParamIdx() const = 0;
    // Number of auxiliary parameter bindings, and the parameter index of binding k.
    virtual int AuxParamCount() const = 0;
    virtual int AuxParamIdx(int k) const = 0;
    // [any thread; the audio thread with the plug-in lock held] Shows a normalised value. Stores
    // values and redraw flags only.
    virtual void SetValueFromParam(double normalized) = 0;
    virtual void SetAuxValueFromParam(int k, double normalized) = 0;
};
