/*
 * Hands out the one state-index table, fixed when the program is built.
 */
#include "model/located_states.h"

namespace tesmo {

const LocatedStates& LocateStates() {
    return kLocatedStates;
}

}  // namespace tesmo
