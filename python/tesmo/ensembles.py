"""Ensembles: one run per member of a design, on the threads of this process."""

from __future__ import annotations

import warnings

import numpy as np
import pandas as pd

from . import _tesmo, runs
from .errors import RunWarning, _from_core


def design_frame(design) -> pd.DataFrame:
    """A design as a frame: one row per member (its index labels the members), one column
    per parameter or state symbol (a state column sets that initial value)."""
    frame = design if isinstance(design, pd.DataFrame) else pd.DataFrame(design)
    for column in frame.columns:
        if not isinstance(column, str):
            raise TypeError(f"design: columns are symbols, not {column!r}")
    return frame


def run_members(site, design, start, stop, outputs, options, jobs=0, fail_fast=False):
    """The outcomes of the members' runs, in member order (None for a member that did not
    run because of fail_fast). Runs on the core's thread pool with the GIL released."""
    run_settings = runs.make_options("ensemble", start, stop, options)
    values = np.ascontiguousarray(design.to_numpy(dtype=float))
    return _tesmo.ensemble(site._core, list(design.columns), values, run_settings,
                           runs.output_list(outputs), int(jobs), bool(fail_fast))


def combine(outcomes, members, symbols, origin, index, fail_fast=False, stacklevel=3):
    """The frame of an ensemble: the rows of every member that completed, indexed by member
    and time (or date), and in ``.attrs["failures"]`` the message of every member that
    failed, by member. The values are copied once, into one block."""
    failures = {}
    ends = {}
    parts, labels = [], []
    for member, outcome in zip(members, outcomes):
        if outcome is None:
            continue
        runs.warn_messages(sorted(set(outcome["messages"])), stacklevel)
        if outcome["failure"] is not None:
            if fail_fast:
                error = _from_core(outcome["failure"])
                error.args = (f"member {member}: {error.args[0]}",)
                raise error
            failures[member] = outcome["failure"]["text"]
            continue
        ends[member] = outcome["end"]
        parts.append(outcome)
        labels.append(member)
    counts = [p["times"].shape[0] for p in parts]
    width = len(symbols)
    if parts:
        values = np.concatenate([p["values"] for p in parts], axis=1) if width else \
            np.empty((0, sum(counts)))
        times = np.concatenate([p["times"] for p in parts])
    else:
        values, times = np.empty((width, 0)), np.empty(0)
    inner = runs.time_index(times, origin, index)
    outer = np.repeat(np.asarray(labels, dtype=object), counts) if labels else \
        np.empty(0, dtype=object)
    multi = pd.MultiIndex.from_arrays([outer, inner], names=["member", inner.name])
    df = pd.DataFrame(values.T, index=multi, columns=pd.Index(symbols), copy=False)
    df.attrs.update(runs._attrs(symbols))
    df.attrs["failures"] = failures
    df.attrs["end"] = ends
    if failures:
        first = next(iter(failures.items()))
        warnings.warn(f"{len(failures)} of {len(members)} members failed (see "
                      f".attrs['failures']); member {first[0]}: {first[1]}", RunWarning,
                      stacklevel=stacklevel)
    return df


def ensemble(site, design, start=1, stop=None, outputs=None, *, jobs=0, fail_fast=False,
             index=None, **options) -> pd.DataFrame:
    """Runs one member per row of ``design`` on ``jobs`` threads (0: one per core).

    ``design``: a DataFrame, one row per member (its index names the members), one column
    per parameter or state symbol (a state column sets that initial value); every other
    value comes from ``site``. The members share the site's driver series and run in this
    process with the GIL released; the results do not depend on ``jobs``.

    Returns a DataFrame indexed by (member, time) or (member, date), one column per output
    symbol, as ``Site.run`` gives them. A member that fails is left out, with its message in
    ``.attrs["failures"]``, and a RunWarning says how many failed; with ``fail_fast`` the
    first failure stops the others and is raised. Ctrl-C stops every member after its step
    in progress and raises KeyboardInterrupt. Run options as for ``Site.run``.
    """
    design = design_frame(design)
    outcomes = run_members(site, design, start, stop, outputs, options, jobs, fail_fast)
    symbols = runs.chosen_symbols(runs.output_list(outputs))
    return combine(outcomes, list(design.index), symbols, site.origin, index, fail_fast)
