#pragma once

// The page view the shell is built with (cmake/PageView.cmake): the browser engine's, or the one
// drawn from litehtml's layout where the engine cannot be built. Both offer the window the same
// members: showFile, createEngine, address, renderLater, and the signals pageLoaded and renderDue.
#ifdef TAVRINE_LITEHTML_PAGE_VIEW
#include "ui/litepage/LitePageView.h"
namespace tavrine::ui {
using PageView = litepage::LitePageView;
}
#else
#include "ui/PageView.h"
#endif
