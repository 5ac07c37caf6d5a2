"""Reading and rewriting parameter files and reading output rows, for the example-site tools.

A parameter file holds one line per state, then one per parameter, in catalogue order, each
value in columns 26-48. Values are matched by position, taken from the model's catalogue
(catalogue.py), and only the value fields are rewritten: names, units, the header and the
residual line stay exactly as they are.
"""

import math
import os

VALUE_COLUMNS = slice(25, 48)


class ParFileError(Exception):
    pass


def format_value(v):
    """The 23-character value field: blank or "-", d.14 digits, "E", sign, 4 exponent digits."""
    if not math.isfinite(v):
        raise ParFileError(f"cannot store {v} in a parameter file")
    if v == 0:
        v = 0.0
    mantissa, exponent = f"{abs(v):.14E}".split("E")
    sign = "-" if v < 0 else " "
    return f"{sign}{mantissa}E{exponent[0]}{exponent[1:].lstrip('0').rjust(4, '0')}"


class ParFile:
    def __init__(self, path, catalogue):
        self.path = path
        states = catalogue.symbols("states")
        parameters = catalogue.symbols("parameters")
        # 0-based line of each value: the header, the states, the parameters.
        self.line = {s: 1 + k for k, s in enumerate(states)}
        self.line.update({s: 1 + len(states) + k for k, s in enumerate(parameters)})
        with open(path, "rb") as f:
            self.lines = f.read().decode("latin-1").split("\r\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        expected = 1 + len(states) + len(parameters) + 1
        if len(self.lines) != expected:
            raise ParFileError(f"{path}: {len(self.lines)} lines, expected {expected}")

    def line_of(self, symbol):
        """0-based line of a state or parameter."""
        try:
            return self.line[symbol]
        except KeyError:
            raise ParFileError(f"{symbol} is neither a state nor a parameter") from None

    def get(self, symbol):
        i = self.line_of(symbol)
        try:
            return float(self.lines[i][VALUE_COLUMNS])
        except ValueError:
            raise ParFileError(f"{self.path}, line {i + 1}: not a number") from None

    def set(self, symbol, value):
        i = self.line_of(symbol)
        line = self.lines[i]
        self.lines[i] = line[:25] + format_value(value) + line[48:]

    def save(self, path=None):
        path = path or self.path
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write("".join(l + "\r\n" for l in self.lines).encode("latin-1"))
        os.replace(tmp, path)


def last_output_row(path, catalogue):
    """The time and the state values of the last data row of an output file."""
    last = None
    with open(path, "rb") as f:
        for n, raw in enumerate(f, start=1):
            if n > 2 and raw.strip():
                last = (n, raw)
    if last is None:
        raise ParFileError(f"{path}: no data rows")
    n, raw = last
    try:
        values = [float(x) for x in raw.split()]
    except ValueError:
        raise ParFileError(f"{path}, line {n}: not a number") from None
    columns = {s: catalogue.output_column(s) for s in catalogue.symbols("states")}
    if len(values) <= max(columns.values()):
        raise ParFileError(f"{path}, line {n}: the row is too short")
    states = {s: values[k] for s, k in columns.items()}
    if not all(math.isfinite(v) for v in states.values()):
        raise ParFileError(f"{path}, line {n}: a state is not finite")
    return values[0], states
