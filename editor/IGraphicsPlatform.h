#pragma once
// The editor class the plug-in creates on this platform. ZARVO_HEADLESS_EDITOR builds the
// plug-in with the windowless editor instead (the soak host and the editor fuzzer use it, so
// that the real layout can be driven without a display).
#if defined(ZARVO_HEADLESS_EDITOR)
#include "editor/IGraphicsHeadless.h"
using IGraphicsPlatform = IGraphicsHeadless;
#elif defined(_WIN32)
#include "editor/IGraphicsWin.h"
using IGraphicsPlatform = IGraphicsWin;
#else
#include "editor/IGraphicsX11.h"
using IGraphicsPlatform = IGraphicsX11;
#endif
