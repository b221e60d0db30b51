// The welcome page a new pattern shows at step 0: a white square with a short greeting.
#pragma once

#include <future>
#include <memory>

#include "imaging/raster_image.h"

// The page, its working copy and its piece map. Without the memory for the page or its copy
// both are left without pixels (the document then starts empty, never half made); without
// the memory for the map, the map alone is.
struct WelcomePage {
  CRasterImage colored;
  CRasterImage work;
  CRasterImage pieceMap;
};

// Draws the page on the calling thread (null without the memory for even that). Touches
// nothing shared, so it may run on any thread.
std::unique_ptr<WelcomePage> DrawWelcomePage();

// The page drawn on a thread of its own, started now, for a document to take when its first
// new pattern begins; an invalid future when no thread, or no memory for one, can be had.
std::future<std::unique_ptr<WelcomePage>> DrawWelcomePageAside();
