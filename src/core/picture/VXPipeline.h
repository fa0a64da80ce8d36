#pragma once
// Pictures decoded on worker threads and used in order on the calling thread: the export's
// pipeline, also used for the preview's first look at a project.
#include "VXWorkPipeline.h"

// Work for pictures gives way to the thread that runs the window wherever both want a processor:
// the window is built, painted and answers at once, and the pictures take what is left. Called
// first on the thread that gives way, once is enough.
void VXYieldToTheWindow();
