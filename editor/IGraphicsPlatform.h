#pragma once
// The editor class the plug-in creates on this platform.
#if defined(_WIN32)
#include "editor/IGraphicsHeadless.h"
using IGraphicsPlatform = IGraphicsHeadless;
#else
#include "editor/IGraphicsX11.h"
using IGraphicsPlatform = IGraphicsX11;
#endif
