// taxiprog-sim when memory runs out: wherever an allocation fails, the simulator ends with a
// message that says so and exit status 2, instead of an abort that says nothing.
#pragma once

namespace taxi::sim {

// From now on an allocation that fails ends the simulator so.
void endOnOutOfMemory();

}  // namespace taxi::sim
