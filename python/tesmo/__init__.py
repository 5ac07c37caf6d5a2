"""Tesmo: the daily carbon, nitrogen and water model of a forest stand, in this process.

    import tesmo
    site = tesmo.Site.read("examples/newyork.par", "examples/newyork.drr")
    site.parameters["Deltad"] = 41.0
    out = site.run(1, 1462, outputs=["NEP", "Cl"])   # a DataFrame indexed by date
    out.attrs["units"]["NEP"]

``tesmo.catalogue()`` lists every driver, state, process and parameter; ``tesmo.ensemble``
runs a design on this machine's cores and ``tesmo.dask.ensemble`` on a Dask cluster.
"""

from __future__ import annotations

from . import _tesmo
from .calibration import Calibration
from .catalogue import MODEL_NAME, MODEL_VERSION, TIME_UNIT, catalogue, output_symbols
from .ensembles import ensemble
from .errors import (Error, FileError, InputError, MissingFileError, ModelError, RunWarning,
                     UnknownSymbolError)
from .runs import end_states, read_output
from .site import Site

__version__ = MODEL_VERSION

__all__ = [
    "Calibration", "MODEL_NAME", "MODEL_VERSION", "TIME_UNIT", "Error", "FileError", "InputError",
    "MissingFileError", "ModelError", "RunWarning", "Site", "UnknownSymbolError", "catalogue",
    "end_states", "ensemble", "output_symbols", "read_output",
]


def __getattr__(name):
    # Dask is imported only when its ensemble is used: importing it takes a second.
    if name == "dask":
        import importlib
        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'tesmo' has no attribute '{name}'")
