#pragma once

// litehtml's headers need html.h before any other of them; this is the one place that includes
// them, in that order, for the page view.
#include <litehtml/html.h>

#include <litehtml/context.h>
#include <litehtml/document.h>
#include <litehtml/el_image.h>
#include <litehtml/el_td.h>
