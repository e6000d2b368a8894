#include "dialogs/receptor_distances.h"

#include "driver/screening_loop.h"

namespace talven {

void EnterReceptorDistances(Run& run, int, std::array<float, 16>*) {
  StopForMissingComputation(run, "The receptor distance entry");
}

}  // namespace talven
