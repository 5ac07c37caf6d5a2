/*
 * Builds a model by copying the shared catalogue's tables into its own.
 */
#include "model/model.h"

#include "model/catalogue.h"

namespace tesmo {

Model::Model() {
    const Catalogue& c = TheCatalogue();
    ModelDef = c.ModelDef;
    stat = c.stat;
    proc = c.proc;
    par = c.par;
    drive = c.drive;
    // Both driver row buffers start as the catalogue's driver table.
    NextDriverRow = drive;
    PrevDriverRow = drive;
}

}  // namespace tesmo
