#pragma once

// Room for the fault handler (see on_fatal_fault in platform.h) on threads whose own stack has run out.

namespace vd::platform {

// Gives the calling thread room to run the fault handler when its own stack has run out: each thread
// needs its own. Every named worker calls it as it starts; on_fatal_fault does for its thread.
void keep_room_for_faults();

}  // namespace vd::platform
