"""Builds the package `tesmo` with its extension through the repository's CMake build.

    python3 -m venv --system-site-packages .venv && . .venv/bin/activate
    pip install --no-build-isolation ./python

`--no-build-isolation` uses the system's setuptools instead of downloading one, so nothing is
fetched from the network; the extension needs the Debian packages of `scripts/setup`.
"""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    for line in (ROOT / "CMakeLists.txt").read_text().splitlines():
        if line.startswith("project(Tesmo VERSION "):
            return line.split()[2]
    raise RuntimeError("no project version in CMakeLists.txt")


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures the repository without windows, tests and benchmarks for the interpreter
    that runs this build, and builds the module's target alone."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DTESMO_BUILD_UI=OFF", "-DTESMO_BUILD_TESTS=OFF",
                     "-DTESMO_BUILD_BENCH=OFF", "-DTESMO_BUILD_PYTHON=ON",
                     f"-DPython_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        if shutil.which("ccache"):
            configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_tesmo", "-j", jobs],
                       check=True)
        built = next((build / "python" / "tesmo").glob("_tesmo*"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="tesmo",
    version=project_version(),
    description="The Tesmo forest carbon, nitrogen and water model, in-process from Python",
    packages=["tesmo"],
    package_dir={"tesmo": str((HERE / "tesmo").relative_to(HERE))},
    ext_modules=[CMakeExtension("tesmo._tesmo")],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    install_requires=["numpy", "pandas"],
    extras_require={"dask": ["distributed"]},
    zip_safe=False,
)
