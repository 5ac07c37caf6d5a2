"""The model's catalogue, as `tesmo-cli catalogue --json` lists it, for the example tools.

The tools know no symbol order of their own: the positions of the states and parameters in a
parameter file, of the drivers in a driver file and of every column of an output file all come
from the program that reads and writes those files.

tesmo-cli is found, in this order: the path given to the tool (--cli), the TESMO_CLI environment
variable, this repository's release build (build/release/src/app/cli/tesmo-cli), the PATH.
"""

import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
RELEASE_BUILD = os.path.join(REPOSITORY, "build", "release", "src", "app", "cli", "tesmo-cli")


class CatalogueError(Exception):
    pass


def find_cli(cli=None):
    """The path of tesmo-cli to use; `cli` is what the user gave, if anything."""
    if cli:
        return cli
    if os.environ.get("TESMO_CLI"):
        return os.environ["TESMO_CLI"]
    if os.access(RELEASE_BUILD, os.X_OK):
        return RELEASE_BUILD
    on_path = shutil.which("tesmo-cli")
    if on_path:
        return on_path
    raise CatalogueError("tesmo-cli not found: pass --cli PATH or set TESMO_CLI, or build it "
                         "(cmake --preset release && cmake --build --preset release "
                         "--target tesmo-cli)")


class Catalogue:
    """The four tables, each a list of entries (dicts with index, symbol, name, units, ...)."""

    def __init__(self, data):
        try:
            self.model = data["model"]
            self.drivers = data["drivers"]
            self.states = data["states"]
            self.processes = data["processes"]  # the state derivatives come first
            self.parameters = data["parameters"]
            self._columns = {}
            for e in self.drivers:
                self._columns[e["symbol"]] = e["index"]
            for e in self.states:
                self._columns[e["symbol"]] = len(self.drivers) + e["index"]
            for e in self.processes[len(self.states):]:
                self._columns[e["symbol"]] = len(self.drivers) + e["index"]
        except (KeyError, TypeError) as e:
            raise CatalogueError(f"the catalogue lacks {e}") from None

    def symbols(self, table):
        return [e["symbol"] for e in getattr(self, table)]

    @property
    def output_columns(self):
        """Fields of an output row: the time, the drivers, the states, the named processes."""
        return 1 + len(self.drivers) + len(self.processes)

    def output_column(self, symbol):
        """0-based field of a driver, state or named process in an output row."""
        try:
            return self._columns[symbol]
        except KeyError:
            raise CatalogueError(f"no output column has the symbol {symbol}") from None


def load(cli=None):
    """The catalogue of the model built into tesmo-cli (see find_cli)."""
    path = find_cli(cli)
    try:
        result = subprocess.run([path, "catalogue", "--json"], capture_output=True, text=True)
    except OSError as e:
        raise CatalogueError(f"cannot run {path}: {e.strerror}") from None
    if result.returncode != 0:
        raise CatalogueError(f"{path} catalogue --json failed ({result.returncode}): "
                             f"{result.stderr.strip()}")
    try:
        return Catalogue(json.loads(result.stdout))
    except json.JSONDecodeError as e:
        raise CatalogueError(f"{path} catalogue --json: {e}") from None
