"""The exceptions of the package.

Every failure of the model or of its files arrives as a subclass of :class:`Error` whose text is
the model's own message, followed by the place in the file (``site.drr, line 14, field 7``) or
the moment in the run where one is known. The parts are attributes, so that a program can
react to them without reading the text.
"""

from __future__ import annotations


class Error(Exception):
    """A failure reported by the model.

    Attributes: ``message`` (the model's bare message, e.g. ``"Invalid numeric input"``),
    ``file``, ``line`` and ``field`` (where in a file, or None), ``context`` (where in a run,
    or None) and ``time`` (the model time of the evaluation that failed, or None).
    """

    def __init__(self, text, *, message=None, file=None, line=None, field=None, context=None,
                 time=None):
        super().__init__(text)
        self.message = text if message is None else message
        self.file = file
        self.line = line
        self.field = field
        self.context = context
        self.time = time

    def __str__(self):
        return str(self.args[0]) if self.args else ""


class FileError(Error, ValueError):
    """A parameter, driver, output or site-description file that cannot be used."""


class MissingFileError(FileError, FileNotFoundError):
    """A file that does not exist (also a FileNotFoundError)."""


class InputError(Error, ValueError):
    """A value given from Python that a run cannot use: a run option, a frame, a design."""


class UnknownSymbolError(Error, KeyError):
    """A symbol that names no driver, state, process or parameter of the model."""


class ModelError(Error, RuntimeError):
    """A run that failed: a floating-point fault of the equations or an integrator failure.

    ``rows`` holds the output rows written before the failure, as the run would have returned
    them (a DataFrame), where the failure came from a run.
    """

    rows = None


class RunWarning(UserWarning):
    """Something the model says during a run that does not stop it (e.g. the driver data end
    before the run does), or a parameter-file line whose name or units differ."""


_CLASSES = {
    "file": FileError,
    "missing": MissingFileError,
    "option": InputError,
    "symbol": UnknownSymbolError,
    "model": ModelError,
    "error": Error,
}


def _from_core(d):
    """The exception for a failure described by the extension (errors.cpp)."""
    if d["kind"] == "memory":
        return MemoryError(d["text"])
    cls = _CLASSES.get(d["kind"], Error)
    return cls(d["text"], message=d["message"], file=d["file"], line=d["line"],
               field=d["field"], context=d["context"], time=d["time"])


def unknown_symbol(symbol):
    return UnknownSymbolError(f"Could not find symbol, {symbol} in array.",
                              message=f"Could not find symbol, {symbol} in array.")
