#pragma once

namespace korva {

// Handles (file descriptors) this process can still open before it reaches
// its soft limit: the limit less those open now. A limit that cannot be
// read counts as no limit (a large number).
int spareHandles();

} // namespace korva
