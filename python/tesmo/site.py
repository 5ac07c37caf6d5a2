"""A site: its parameters, initial states and drivers, and its runs."""

from __future__ import annotations

import collections.abc
import datetime
import math
import numbers
import os
import warnings

import numpy as np
import pandas as pd

from . import _tesmo, calibration, runs
from .catalogue import _symbols, index_of
from .errors import InputError, RunWarning, unknown_symbol


def _as_date(origin):
    if origin is None or isinstance(origin, datetime.date) and not isinstance(
            origin, datetime.datetime):
        return origin
    if isinstance(origin, str):
        try:
            return datetime.date.fromisoformat(origin)
        except ValueError:
            raise InputError(f"origin: '{origin}' is not a date (YYYY-MM-DD)") from None
    stamp = pd.Timestamp(origin)
    if stamp != stamp.normalize():
        raise InputError(f"origin: {origin} has a time of day; give the date of time 1")
    return stamp.date()


def _real(keyword, value):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{keyword}: expected a number, not {type(value).__name__}")
    return float(value)


class _Values(collections.abc.MutableMapping):
    """Values of one table of a site by symbol, in table order. Setting an unknown symbol is
    refused (UnknownSymbolError, a KeyError); so is a value that is not a finite number."""

    _kind = ""

    def __init__(self, site):
        self._site = site

    def _get(self, i):
        raise NotImplementedError

    def _set(self, i, value):
        raise NotImplementedError

    def __getitem__(self, symbol):
        return self._get(index_of(self._kind, symbol))

    def __setitem__(self, symbol, value):
        self._set(index_of(self._kind, symbol), _real(symbol, value))

    def __delitem__(self, symbol):
        raise TypeError(f"a site's {self._kind} values cannot be removed, only changed")

    def __iter__(self):
        return iter(_symbols(self._kind))

    def __len__(self):
        return len(_symbols(self._kind))

    def __contains__(self, symbol):
        return isinstance(symbol, str) and symbol in _symbols(self._kind)

    def _values(self):
        raise NotImplementedError

    def to_series(self) -> pd.Series:
        """The values as a Series indexed by symbol."""
        return pd.Series(self._values(), index=pd.Index(_symbols(self._kind), name="symbol"),
                         name="value")

    def __repr__(self):
        return f"<{self._kind} values of {self._site!r}>\n{self.to_series()!r}"


class Parameters(_Values):
    """``site.parameters["mF"] = 30``: the site's parameter values by symbol."""

    _kind = "parameter"

    def _get(self, i):
        return self._site._core.get_parameter(i)

    def _set(self, i, value):
        self._site._core.set_parameter(i, value)

    def _values(self):
        return self._site._core.parameter_values()


class States(_Values):
    """``site.states["Cl"] = 900``: initial state values by symbol, and the states held
    constant (``hold``) or put back by a run's ``reset_every`` (``reset``)."""

    _kind = "state"

    def _get(self, i):
        return self._site._core.get_state(i)

    def _set(self, i, value):
        self._site._core.set_state(i, value)

    def _values(self):
        return self._site._core.state_values()

    def _marked(self, marks):
        return frozenset(s for s, m in zip(_symbols("state"), marks) if m)

    def _mark(self, symbols, hold):
        symbols = runs._symbol_list("hold" if hold else "reset", symbols)
        indices = {index_of("state", s) for s in symbols}
        core = self._site._core
        holds, resets = core.hold_marks(), core.reset_marks()
        for i in range(1, len(self) + 1):
            h, r = bool(holds[i - 1]), bool(resets[i - 1])
            if hold:
                h = i in indices
            else:
                r = i in indices
            core.set_marks(i, h, r)

    @property
    def hold(self) -> frozenset:
        """The states held at their initial values in every run; assign a set of symbols."""
        return self._marked(self._site._core.hold_marks())

    @hold.setter
    def hold(self, symbols):
        self._mark(symbols, True)

    @property
    def reset(self) -> frozenset:
        """The states a run with ``reset_every`` puts back; assign a set of symbols."""
        return self._marked(self._site._core.reset_marks())

    @reset.setter
    def reset(self, symbols):
        self._mark(symbols, False)

    def to_frame(self) -> pd.DataFrame:
        """Value, hold and reset of every state, indexed by symbol."""
        core = self._site._core
        return pd.DataFrame({"value": core.state_values(), "hold": core.hold_marks(),
                             "reset": core.reset_marks()},
                            index=pd.Index(_symbols("state"), name="symbol"))


def _table(kind, given, what):
    """Values for every entry of a table from a Series, a dict or a frame with a 'value'
    column, indexed by symbol: every symbol once, none unknown, all finite."""
    if isinstance(given, pd.DataFrame):
        if "value" not in given.columns:
            raise InputError(f"{what}: a frame needs a 'value' column, indexed by symbol")
        given = given["value"]
    series = pd.Series(given, dtype=float) if not isinstance(given, pd.Series) else given
    symbols = _symbols(kind)
    unknown = [s for s in series.index if s not in set(symbols)]
    if unknown:
        raise unknown_symbol(unknown[0])
    if series.index.has_duplicates:
        raise InputError(f"{what}: {series.index[series.index.duplicated()][0]} comes twice")
    missing = [s for s in symbols if s not in series.index]
    if missing:
        raise InputError(f"{what}: no value for {', '.join(missing[:10])}"
                         + (f" and {len(missing) - 10} more" if len(missing) > 10 else ""))
    values = series.reindex(list(symbols)).to_numpy(dtype=float)
    bad = ~np.isfinite(values)
    if bad.any():
        raise InputError(f"{what}: {symbols[int(np.argmax(bad))]} is not a finite number")
    return values


def _marks(states, column):
    if isinstance(states, pd.DataFrame) and column in states.columns:
        return states[column].reindex(list(_symbols("state"))).fillna(False).to_numpy(bool)
    return np.zeros(len(_symbols("state")), dtype=bool)


def _driver_arrays(drivers, origin):
    """Times and a (rows, drivers) table from a frame with a time or date index."""
    if not isinstance(drivers, pd.DataFrame):
        raise TypeError("drivers: expected a DataFrame with one column per driver symbol")
    symbols = list(_symbols("driver"))
    unknown = [c for c in drivers.columns if c not in symbols]
    if unknown:
        raise unknown_symbol(unknown[0])
    missing = [s for s in symbols if s not in drivers.columns]
    if missing:
        raise InputError(f"drivers: no column for {', '.join(missing)}")
    index = drivers.index
    if isinstance(index, pd.DatetimeIndex):
        if index.tz is not None:
            raise InputError("drivers: dates with a time zone; give calendar dates")
        if len(index) and (index != index.normalize()).any():
            raise InputError("drivers: a date index holds whole days only")
        first = index[0].date() if len(index) else None
        origin = origin if origin is not None else first
        if origin is None:
            raise InputError("drivers: no rows")
        days = (index - pd.Timestamp(origin)).days.to_numpy(dtype=float)
        times = days + 1.0
    else:
        try:
            times = np.asarray(index, dtype=float)
        except (TypeError, ValueError):
            raise InputError("drivers: the index holds the model time (days) or dates") from None
    values = drivers[symbols].to_numpy(dtype=float)
    bad = ~np.isfinite(values)
    if bad.any():
        row, col = np.argwhere(bad)[0]
        raise InputError(f"drivers: row {index[row]}, {symbols[col]} is not a finite number")
    if not np.isfinite(times).all():
        raise InputError("drivers: a time that is not a finite number")
    return np.ascontiguousarray(times), np.ascontiguousarray(values), origin


class Site:
    """One site: parameters, initial states (with hold and reset marks), drivers and, where
    known, the calendar date of time 1 (``origin``).

    ``Site.read(par, drivers)`` reads the model's files; ``Site.from_frames(...)`` takes
    pandas objects. ``site.run(start, stop, outputs, **options)`` runs the model in this
    process and returns a DataFrame. A site may be run from several threads at once; each
    run takes a copy of the values when it starts.
    """

    def __init__(self, core, origin=None):
        self._core = core
        self.origin = origin

    # -- making sites ---------------------------------------------------------------------

    @classmethod
    def read(cls, par, drivers, *, site=None, origin=None) -> "Site":
        """Reads a parameter file (.par) and a driver file (.drr).

        The calendar comes from the site description ``site`` (NAME.site.json), by default
        the one beside the driver file when it exists; ``site=False`` reads none, and
        ``origin`` ("YYYY-MM-DD") sets the date of time 1 whatever the description says.
        Raises FileError (a ValueError) naming the file, line and field of a bad value,
        MissingFileError (also a FileNotFoundError) for a file that does not exist.
        """
        par, drivers = os.fspath(par), os.fspath(drivers)
        core, notes = _tesmo.SiteCore.read(par, drivers)
        for note in notes:
            warnings.warn(f"{par}, {note}; the values are taken by their position in the file",
                          RunWarning, stacklevel=2)
        date = None
        if site is None:
            candidate = _tesmo.site_description_path(drivers)
            if os.path.exists(candidate):
                date = _tesmo.read_site_origin(candidate)
        elif site is not False:
            date = _tesmo.read_site_origin(os.fspath(site))
        return cls(core, _as_date(origin if origin is not None else date))

    @classmethod
    def from_frames(cls, parameters, states, drivers, *, origin=None) -> "Site":
        """A site from pandas objects.

        ``parameters``: a Series (or dict) of every parameter's value by symbol, or a frame
        with a ``value`` column indexed by symbol. ``states``: the same for the initial
        states; a frame may add boolean ``hold`` and ``reset`` columns. ``drivers``: a frame
        with one column per driver symbol, indexed by model time (days) or by dates (time 1
        is ``origin``, by default the first date). Unknown symbols are refused
        (UnknownSymbolError), and so are missing ones and values that are not finite numbers
        (InputError).
        """
        par = _table("parameter", parameters, "parameters")
        stat = _table("state", states, "states")
        hold, reset = _marks(states, "hold"), _marks(states, "reset")
        origin = _as_date(origin)
        times, values, origin = _driver_arrays(drivers, origin)
        core = _tesmo.SiteCore.from_arrays(par, stat, hold, reset, 999.0, times, values)
        return cls(core, origin)

    def copy(self) -> "Site":
        """An independent copy (the driver series, which never changes, is shared)."""
        return Site(self._core.copy(), self.origin)

    def with_drivers(self, drivers) -> "Site":
        """A copy of the site with other drivers (a frame as ``from_frames`` takes)."""
        times, values, origin = _driver_arrays(drivers, self.origin)
        return Site(self._core.with_drivers(times, values, ""), origin)

    # -- values ---------------------------------------------------------------------------

    @property
    def origin(self):
        """The date of time 1 (a datetime.date), or None: runs are then indexed by time."""
        return self._origin

    @origin.setter
    def origin(self, value):
        self._origin = _as_date(value)

    @property
    def parameters(self) -> Parameters:
        return Parameters(self)

    @property
    def states(self) -> States:
        return States(self)

    @property
    def drivers(self) -> pd.DataFrame:
        """The driver rows (a copy), indexed by time, or by date where the calendar is known
        and every row falls on a whole day."""
        times, values = self._core.driver_arrays()
        whole = len(times) > 0 and bool(np.all((times >= 1) & (times == np.floor(times))))
        index = runs.time_index(times, self._origin, "date" if self._origin and whole
                                else "time")
        return pd.DataFrame(values, index=index, columns=list(_symbols("driver")))

    def write_par(self, path):
        """Writes the parameters and initial states as a parameter file (.par)."""
        self._core.write_par(os.fspath(path))

    def write_drivers(self, path):
        """Writes the drivers as a driver file (.drr)."""
        self._core.write_drivers(os.fspath(path))

    def __getstate__(self):
        return {"core": self._core, "origin": self._origin}

    def __setstate__(self, state):
        self._core = state["core"]
        self._origin = state["origin"]

    def __repr__(self):
        source = self._core.driver_source or "frames"
        calendar = f", time 1 = {self._origin}" if self._origin else ""
        return f"<tesmo.Site: drivers {source}, {self._core.driver_rows} rows{calendar}>"

    # -- runs -----------------------------------------------------------------------------

    def run(self, start=1, stop=None, outputs=None, *, index=None, **options) -> pd.DataFrame:
        """Runs the model from ``start`` to ``stop`` (days) in this process.

        Returns a DataFrame with a row per output time and a column per output symbol
        (``outputs``: drivers, states and named processes; all of them by default), indexed
        by time, or by date when the site's calendar is known (``index="time"`` or
        ``"date"`` chooses). ``.attrs`` holds ``units`` and ``names`` by symbol,
        ``end_states`` (every state at the end; ``tesmo.end_states(frame)`` gives a Series)
        and ``run`` (how the run ended, steps, rows, integrator counts).

        The GIL is released while the model runs, so threads run sites in parallel; Ctrl-C
        stops the run after the step in progress and raises KeyboardInterrupt. A failed run
        raises ModelError (floating-point fault, integrator failure) with the rows before
        the failure in its ``rows``; a refused option raises InputError with tesmo-cli's
        message; what the run says on the way comes as RunWarning.

        """
        run_settings = runs.make_options("run", start, stop, options)
        chosen = runs.output_list(outputs)
        outcome = _tesmo.run(self._core, run_settings, chosen)
        return runs.finish(outcome, runs.chosen_symbols(chosen), self._origin, index)

    run.__doc__ += runs.OPTIONS_DOC

    def spinup(self, pools=None, *, max_years=3000, cycle_days=None, accelerate=False):
        """Spin the site up: run its driver record again and again, each cycle from the end
        states of the one before, until every watched pool drifts less than its tolerance in
        two cycles in a row (as ``tesmo-cli spinup``).

        pools: None for total plant and soil carbon and nitrogen (CTP, CTS, NTS, NTP) at 0.5 g C
        and 0.05 g N m-2 yr-1; or a list of symbols (states or named processes, default
        tolerances by element) or a dict symbol -> tolerance (None: the default).
        max_years: no cycle starts that would end beyond it. cycle_days: cycle the first N days
        of the record instead of all of it. accelerate: set the humus pools to their cycle
        equilibrium every 5 cycles, at most 10 times.

        Returns ``(spun, report)``: a new Site whose initial states are the end states of the
        last completed cycle, and a DataFrame with one row per cycle (years simulated, each
        pool's value and drift per year, whether all were settled, whether the humus was set),
        with ``report.attrs`` holding ``end`` ("converged", "year_limit", "cancelled"), the
        pools' tolerances and drift units. Ctrl-C ends the spin-up after the cycle in progress
        and raises KeyboardInterrupt. A failed run raises ModelError."""
        if pools is not None and not isinstance(pools, dict):
            pools = {symbol: None for symbol in pools}
        chosen = None if pools is None else [(str(k), v) for k, v in pools.items()]
        core, report = _tesmo.spinup(self._core, chosen, float(max_years),
                                     float(cycle_days or 0), bool(accelerate))
        symbols = report["pools"]
        rows = []
        for c in report["cycles"]:
            row = {"cycle": c["cycle"], "years": c["years"]}
            row.update({s: v for s, v in zip(symbols, c["values"])})
            row.update({f"{s}_drift": d for s, d in zip(symbols, c["drifts"])})
            row["settled"] = c["settled"]
            row["humus_set"] = c["humus_set"]
            rows.append(row)
        columns = (["cycle", "years"] + list(symbols) + [f"{s}_drift" for s in symbols]
                   + ["settled", "humus_set"])
        frame = pd.DataFrame(rows, columns=columns).set_index("cycle")
        frame.attrs.update({
            "end": report["end"],
            "converged": report["end"] == "converged",
            "years": report["years"],
            "seconds": report["seconds"],
            "tolerances": dict(zip(symbols, report["tolerances"])),
            "drift_units": dict(zip(symbols, report["drift_units"])),
            "initial_values": dict(zip(symbols, report["initial_values"])),
        })
        return Site(core, self._origin), frame

    def calibrate(self, observations, free, *, start=None, stop=None, fit=None, weight=None,
                  aggregate=None, min_valid=None, sigma=None, method="bobyqa", starts=4,
                  design="sobol", max_runs=2000, seed=1, jobs=0, uncertainty=True, mcmc=None,
                  chains=3, burn_in=None, thin=1, format="auto", min_quality=0.8,
                  progress=None, progress_every=0.25) -> "calibration.Calibration":
        """Fits free parameters of the site to observations, as ``tesmo-cli calibrate`` does
        (the same engine): minimises the Gaussian negative log-likelihood of the observed
        streams over the parameters' bounds from several starts on threads, then estimates
        standard errors and correlations at the optimum and, with ``mcmc``, samples the
        posterior (DE-MCzs).

        observations: a path or a DataFrame, or a list of them. A file is a FLUXNET daily CSV
        or a CSV with a date or time column and columns named by output symbols (SYMBOL_sd
        for standard deviations). A frame has the same shape: a date index (needs
        ``site.origin``) or a model-day index (or a ``date`` / ``time`` column), one column
        per output symbol (or Reco), optional SYMBOL_sd columns; NaN is missing.
        free: a dict {symbol: (lower, upper)} (None for 50 % either way of the site's
        value), a list of symbols (50 % either way), or the path of a free-parameter file
        (lines ``SYMBOL LOWER UPPER``).
        start, stop: the runs' days (default from day 1 to the day after the last observed
        day, within the drivers). fit: the observed symbols to fit (default all).
        weight, aggregate ("day", "month", "year"), min_valid (least share of a period's
        days), sigma ("file" or "ml"): one value for every stream or a dict by symbol.
        method: "bobyqa", "neldermead", "sbplx", "crs2lm" or "direct"; starts (the first at
        the site's values, the others from a scrambled "sobol" or "lhs" design), max_runs
        (the fit's budget over all starts), seed, jobs (threads; 0: one per processor),
        uncertainty (False skips the standard errors). mcmc: generations per chain of a
        posterior sample (chains, burn_in (default half), thin). format and min_quality:
        how observation files are read.
        progress: a callable given a dict (phase, runs, failures, phase_runs,
        phase_planned, best, seconds) at most every ``progress_every`` seconds, on this
        thread.

        Returns a ``tesmo.Calibration``: best values, standard errors, correlation,
        statistics of each stream before and after, objective, runs, wall time, posterior
        and R-hat, and ``result.site``, the fitted site. Bad bounds, unknown symbols and
        options that do not fit together raise InputError (a ValueError) before any run; a
        bad file FileError. Ctrl-C stops the fit after the runs in progress and raises
        KeyboardInterrupt, whose ``calibration`` holds the best values found so far."""
        return calibration.calibrate(
            self, observations, free, start=start, stop=stop, fit=fit, weight=weight,
            aggregate=aggregate, min_valid=min_valid, sigma=sigma, method=method,
            starts=starts, design=design, max_runs=max_runs, seed=seed, jobs=jobs,
            uncertainty=uncertainty, mcmc=mcmc, chains=chains, burn_in=burn_in, thin=thin,
            format=format, min_quality=min_quality, progress=progress,
            progress_every=progress_every)

    def with_values(self, values) -> "Site":
        """A copy of the site with parameters (or initial states) set by symbol: a dict or
        Series such as ``result.values`` of a calibration."""
        site = self.copy()
        for symbol, value in dict(values).items():
            if symbol in site.parameters:
                site.parameters[symbol] = value
            else:
                site.states[symbol] = value
        return site
