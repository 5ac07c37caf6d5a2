#include "model/located_states.h"

namespace tesmo {

const LocatedStates& LocateStates(const Model& /*m*/) {
    return kLocatedStates;
}

}  // namespace tesmo
