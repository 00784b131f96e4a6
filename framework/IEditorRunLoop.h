#pragma once

// The host's event loop, as an editor on a system without a global GUI loop (Linux) needs it:
// "tell me when this descriptor can be read" and "call me every N ms". The plug-in API's binding
// adapts the host's own loop to it and hands it to the editor (IEditor::SetHostRunLoop); the
// editor never sees the host's interfaces.
//
// 1. The binding asks the host for its loop when the view is attached and wraps it.
// 2. The editor's OpenWindow calls Start with its window system's descriptor and its timer
//    period, and keeps the loop (a shared reference) while the window is open.
// 3. The loop calls the handler on the host's UI thread: OnDescriptorReadable when the
//    descriptor has data, OnTimer at each period.
// 4. CloseWindow calls Stop; no call reaches the handler after it, even if the host keeps its
//    registration a little longer.
//
// [UI thread]
class IEditorRunLoop
{
public:
    class IHandler
    {
    public:
        virtual void OnDescriptorReadable() = 0;
        virtual void OnTimer() = 0;

    protected:
        ~IHandler() = default;
    };

    // Stops first if started.
    virtual ~IEditorRunLoop() = default;

    // Registers the descriptor and a timer of intervalMs (at least 1) for handler, which is
    // borrowed until Stop. A loop already started is stopped first. False, with nothing left
    // registered, when the host refuses either.
    virtual bool Start(IHandler& handler, int descriptor, int intervalMs) = 0;
    // Unregisters both; harmless when not started.
    virtual void Stop() = 0;
};
