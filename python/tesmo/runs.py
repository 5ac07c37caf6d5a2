"""Run options from keywords, and the frames that runs return."""

from __future__ import annotations

import datetime
import math
import numbers
import operator
import os
import warnings

import numpy as np
import pandas as pd

from . import _tesmo
from .catalogue import _output_columns, _symbols
from .errors import RunWarning, _from_core

# keyword -> whether it takes a whole number
_VALUE_OPTIONS = {
    "time_step": False,
    "discrete_step": False,
    "output_step": False,
    "output_offset": True,
    "initial_drive_time": True,
    "repeat_drivers_every": True,
    "reset_every": True,
    "steady_percent": False,
    "steady_every": True,
}
_FLAG_OPTIONS = ("end_only", "use_run_time")
_LIST_OPTIONS = ("hold", "reset")
OPTION_NAMES = tuple(_VALUE_OPTIONS) + _FLAG_OPTIONS + _LIST_OPTIONS

OPTIONS_DOC = """\
    Run options, by keyword, as tesmo-cli's ``run`` takes them and with its checks:

    time_step           length of one run step in days (default 1)
    discrete_step       period of the discrete daily update; a multiple of time_step
    output_step         a row every this many days; a multiple of time_step
    output_offset       rows only once the run has reached this day (whole number)
    end_only            only the row at the end of the run
    initial_drive_time  driver day at the start, instead of the run's own day (whole number)
    use_run_time        with initial_drive_time: drivers follow the run's day; that day is then
                        only where repeated drivers return
    repeat_drivers_every  start the drivers again from initial_drive_time after day N
    reset_every, reset  every N days put the states listed in ``reset`` back to their start
    steady_percent, steady_every  stop when no positive state changed by more than P % between
                        checks N days apart
    hold                states (symbols) held at their initial values
"""


def _number_text(keyword, value, whole):
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        return str(value)
    if whole and isinstance(value, numbers.Real) and not isinstance(value, numbers.Integral):
        if math.isfinite(float(value)) and float(value).is_integer():
            return str(int(value))
    if isinstance(value, numbers.Integral):
        return str(operator.index(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))  # the shortest text that reads back as the same double
    raise TypeError(f"{keyword}: expected a number, not {type(value).__name__}")


def _symbol_list(keyword, value):
    if value is None:
        return []
    if isinstance(value, str):
        return [value]
    items = list(value)
    for item in items:
        if not isinstance(item, str):
            raise TypeError(f"{keyword}: expected state symbols, not {type(item).__name__}")
    return items


def make_options(caller, start, stop, options):
    """The extension's RunOptions for the keywords; TypeError for an unknown keyword."""
    if stop is None:
        raise TypeError(f"{caller}() needs the stop time: stop=DAY")
    o = _tesmo.RunOptions()
    values = {"start": _number_text("start", start, False),
              "stop": _number_text("stop", stop, False)}
    for key, value in options.items():
        if key in _VALUE_OPTIONS:
            if value is not None:
                values[key] = _number_text(key, value, _VALUE_OPTIONS[key])
        elif key == "end_only":
            o.end_only = bool(value)
        elif key == "use_run_time":
            o.use_run_time = bool(value)
        elif key in _LIST_OPTIONS:
            setattr(o, key, _symbol_list(key, value))
        else:
            raise TypeError(f"{caller}() got an unexpected keyword argument '{key}'; the run "
                            f"options are {', '.join(OPTION_NAMES)}")
    o.values = values
    return o


def output_list(outputs):
    if outputs is None:
        return None
    if isinstance(outputs, str):
        return [outputs]
    items = list(outputs)
    for item in items:
        if not isinstance(item, str):
            raise TypeError(f"outputs: expected symbols, not {type(item).__name__}")
    return items


def time_index(times, origin, index, name_prefix=None):
    """The index of a frame's rows: model time, or dates when the calendar is known."""
    if index is None:
        index = "date" if origin is not None else "time"
    if index == "time":
        return pd.Index(times, name="time")
    if index != "date":
        raise ValueError(f"index: 'time' or 'date', not {index!r}")
    if origin is None:
        raise ValueError("index='date' needs the site's calendar: set site.origin (the date of "
                         "time 1) or read a site description")
    offsets = np.round((np.asarray(times) - 1.0) * 86400e9).astype("timedelta64[ns]")
    return pd.DatetimeIndex(np.datetime64(origin, "ns") + offsets, name="date")


def _attrs(symbols):
    _, names, units = _output_columns()
    return {"units": {s: units[s] for s in symbols}, "names": {s: names[s] for s in symbols}}


def _run_info(outcome):
    keys = ("end", "present_time", "steps", "rows", "good_steps", "bad_steps", "evaluations",
            "process_evaluations", "driver_data_end")
    return {k: outcome[k] for k in keys}


def frame(outcome, symbols, origin, index):
    """The DataFrame of one run's outcome: one column per symbol, without copying values."""
    values = outcome["values"]  # (columns, rows), each column contiguous
    df = pd.DataFrame(values.T, index=time_index(outcome["times"], origin, index),
                      columns=pd.Index(symbols), copy=False)
    df.attrs.update(_attrs(symbols))
    df.attrs["end_states"] = dict(zip(_symbols("state"), outcome["end_states"].tolist()))
    df.attrs["run"] = _run_info(outcome)
    return df


def warn_messages(messages, stacklevel):
    for text in messages:
        warnings.warn(text, RunWarning, stacklevel=stacklevel + 1)


def finish(outcome, symbols, origin, index, stacklevel=3):
    """The frame of a run, with its messages as warnings; raises the failure of a failed run,
    with the rows before it in the exception's ``rows``."""
    warn_messages(outcome["messages"], stacklevel)
    result = frame(outcome, symbols, origin, index)
    if outcome["failure"] is not None:
        error = _from_core(outcome["failure"])
        error.rows = result
        raise error
    return result


def chosen_symbols(outputs):
    return list(_output_columns()[0]) if outputs is None else list(outputs)


def end_states(result) -> pd.Series:
    """The states at the end of a run, from the frame ``Site.run`` returned, as a Series
    indexed by symbol (the frame keeps them as a dict in ``.attrs["end_states"]``)."""
    states = result.attrs.get("end_states")
    if states is None:
        raise ValueError("this frame holds no end states (it is not the result of Site.run)")
    return pd.Series(states, name="end_states", dtype=float)


def read_output(path, *, origin=None, index=None) -> pd.DataFrame:
    """An output file (.out) as the frame a run returns: every column, indexed by time, or by
    date when ``origin`` (the date of time 1) is given."""
    times, values = _tesmo.read_output(os.fspath(path))
    if isinstance(origin, str):
        origin = datetime.date.fromisoformat(origin)
    symbols = list(_output_columns()[0])
    df = pd.DataFrame(values.T, index=time_index(times, origin, index), columns=symbols,
                      copy=False)
    df.attrs.update(_attrs(symbols))
    return df
