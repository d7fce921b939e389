// taxiprog-cli when memory runs out: wherever an allocation fails, the program ends with a
// message that says so and exit status 2, instead of an abort that says nothing the operator
// understands. What was written to the port stays as it was; the system closes the port.
#pragma once

namespace taxi::cli {

// From now on an allocation that fails ends the program so.
void endOnOutOfMemory();

}  // namespace taxi::cli
