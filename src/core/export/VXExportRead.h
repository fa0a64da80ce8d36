#pragma once
// The export's reading of a project, shared by the plain export and the variant export.
#include "VXExport.h"
#include "VXProject.h"

#include <vector>

// Checks that the path names a readable project (and, when outputPath is given, that the output
// is not the project itself), then reads it with every visible picture left unloaded, listed in
// deferred. Problems of single items go to warn. Throws EVXError.
void VXReadProjectForExport(const QString& projectPath, const QString& outputPath,
                            TVXFrames& frames, std::vector<TVXDeferredLoad>& deferred,
                            const TVXExportWarning& warn);
