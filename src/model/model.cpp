#include "model/model.h"

#include "model/catalogue.h"

namespace tesmo {

Model::Model() {
    DefineModel(*this);
    NextDriverRow = drive;
    PrevDriverRow = drive;
}

}  // namespace tesmo
