#pragma once
// The editor class the plug-in creates on this platform.
#if defined(_WIN32)
#include "editor/IGraphicsWin.h"
using IGraphicsPlatform = IGraphicsWin;
#else
#include "editor/IGraphicsX11.h"
using IGraphicsPlatform = IGraphicsX11;
#endif
