#pragma once
#include <string>

// The temporary files of targets not yet committed, process-wide: a process that must end at
// once, with jobs still writing, removes them first. Callable from any thread; a path that
// cannot be noted for want of memory is only left to its owner.
void QDspNotePendingTarget(const std::string& path);
void QDspForgetPendingTarget(const std::string& path);

// Removes every temporary file still noted: for the end of a process that cannot wait for its
// jobs. The owners' own removal later finds nothing.
void QDspRemovePendingTargets();
