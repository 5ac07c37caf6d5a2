import os
import pathlib
import shutil

import pytest

import tesmo

SOURCE = pathlib.Path(os.environ.get("TESMO_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2]))
EXAMPLE_PAR = SOURCE / "examples" / "newyork.par"
EXAMPLE_DRR = SOURCE / "examples" / "newyork.drr"


@pytest.fixture(scope="session")
def example():
    """The example site (four years of New York weather, calendar from its description).
    Tests copy it before changing it."""
    return tesmo.Site.read(EXAMPLE_PAR, EXAMPLE_DRR)


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("TESMO_CLI") or shutil.which("tesmo-cli")
    if not path:
        built = SOURCE / "build" / "release" / "src" / "app" / "cli" / "tesmo-cli"
        path = str(built) if built.exists() else None
    if not path:
        pytest.skip("tesmo-cli not found: set TESMO_CLI to compare with the command line")
    return path


def rewrite_line(src, dst, line, edit):
    """Copies a CR LF text file with line `line` (1-based) changed by `edit`."""
    lines = src.read_bytes().decode("latin-1").split("\r\n")
    lines[line - 1] = edit(lines[line - 1])
    dst.write_bytes("\r\n".join(lines).encode("latin-1"))
    return dst


def pytest_configure(config):
    # Debian's tornado under distributed's LocalCluster; nothing of ours.
    config.addinivalue_line("filterwarnings",
                            "ignore:make_current is deprecated:DeprecationWarning")
