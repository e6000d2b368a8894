#include "dialogs/temperatures.h"

#include "driver/screening_loop.h"

namespace talven {

void GetTemperatures(Run& run, int, StackRecord*) { StopForMissingComputation(run, "The temperature entry"); }

}  // namespace talven
