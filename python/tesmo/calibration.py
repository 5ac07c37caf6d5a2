"""Calibration of a site against observations: ``Site.calibrate`` and its result."""

from __future__ import annotations

import numbers
import os

import numpy as np
import pandas as pd

from . import _tesmo
from .errors import InputError


def _observation_table(frame, origin, name):
    """(name, days, columns) of a frame of observations: a date or time index (or column),
    one column per observed symbol, optional SYMBOL_sd columns."""
    if not isinstance(frame.index, pd.DatetimeIndex):
        keys = [c for c in ("date", "time") if c in frame.columns]
        if len(keys) == 2:
            raise InputError(f"{name}: give either a date or a time column, not both")
        if keys:
            frame = frame.set_index(keys[0])
    index = frame.index
    if not isinstance(index, pd.DatetimeIndex) and (
            index.name == "date" or index.inferred_type in ("date", "datetime", "datetime64")):
        try:
            index = pd.DatetimeIndex(pd.to_datetime(index))
        except (TypeError, ValueError):
            raise InputError(f"{name}: the date index holds something that is no date") from None
    if isinstance(index, pd.DatetimeIndex):
        if origin is None:
            raise InputError(f"{name}: dates need the site's calendar: set site.origin (the date "
                             f"of time 1) or index the observations by model day")
        if index.tz is not None:
            raise InputError(f"{name}: dates with a time zone; give calendar dates")
        if len(index) and (index != index.normalize()).any():
            raise InputError(f"{name}: a date index holds whole days only")
        days = ((index - pd.Timestamp(origin)).days + 1).to_numpy(dtype=float)
    else:
        try:
            days = np.asarray(index, dtype=float)
        except (TypeError, ValueError):
            raise InputError(f"{name}: the index holds the model day or dates") from None
    labels = [str(c) for c in frame.columns]
    if len(set(labels)) != len(labels):
        raise InputError(f"{name}: a column name comes twice")
    columns = []
    for label, column in zip(labels, frame.columns):
        if label.endswith("_sd") and len(label) > 3:
            if label[:-3] not in labels:
                raise InputError(f"{name}: column '{label}' has no column of values beside it")
            continue
        sd_label = label + "_sd"
        try:
            values = frame[column].to_numpy(dtype=float, na_value=np.nan)
            sd = (frame[frame.columns[labels.index(sd_label)]].to_numpy(dtype=float,
                                                                        na_value=np.nan)
                  if sd_label in labels else np.empty(0))
        except (TypeError, ValueError):
            raise InputError(f"{name}: column '{label}' holds something that is no number") \
                from None
        columns.append((label, values.tolist(), sd.tolist()))
    return (name, days.tolist(), columns)


def _per_stream(keyword, value, convert):
    """A setting for every stream (one value) or by symbol (a dict)."""
    if value is None:
        return []
    if isinstance(value, dict):
        return [(str(k), convert(f"{keyword}[{k}]", v)) for k, v in value.items()]
    return [("", convert(keyword, value))]


def _number(keyword, value):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{keyword}: expected a number, not {type(value).__name__}")
    return float(value)


def _text(keyword, value):
    if not isinstance(value, str):
        raise TypeError(f"{keyword}: expected a text, not {type(value).__name__}")
    return value


def _whole(keyword, value, optional=False):
    if value is None and optional:
        return None
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{keyword}: expected a whole number, not {type(value).__name__}")
    return int(value)


def _free(request, free):
    if isinstance(free, (str, os.PathLike)):
        request.free_file = os.fspath(free)
        return
    if isinstance(free, dict):
        bounded, half = [], []
        for symbol, bounds in free.items():
            if bounds is None:
                half.append(str(symbol))
                continue
            try:
                lower, upper = bounds
            except (TypeError, ValueError):
                raise TypeError(f"free[{symbol}]: expected (lower, upper) or None, not "
                                f"{bounds!r}") from None
            bounded.append((str(symbol), _number(f"free[{symbol}]", lower),
                            _number(f"free[{symbol}]", upper)))
        request.free, request.free_half = bounded, half
        return
    if isinstance(free, (list, tuple)) and all(isinstance(s, str) for s in free):
        request.free_half = list(free)
        return
    raise TypeError("free: expected a dict {symbol: (lower, upper)}, a list of symbols or the "
                    "path of a free-parameter file")


def _series(values, symbols, name):
    return pd.Series(np.asarray(values, dtype=float), index=pd.Index(symbols, name="symbol"),
                     name=name)


def _streams_frame(before, after):
    keys = ("stream", "symbol", "units", "aggregation", "sigma", "weight", "n", "bias", "rmse",
            "r2", "nse", "log_likelihood", "sigma_estimated", "nll")
    rows = [dict({k: s[k] for k in keys}, when=when)
            for when, streams in (("before", before), ("after", after)) for s in streams]
    frame = pd.DataFrame(rows, columns=list(keys) + ["when"])
    return frame.set_index(["stream", "when"]).sort_index(level=0, sort_remaining=False)


class Calibration:
    """The result of ``Site.calibrate``.

    ``values`` (best values, a Series by symbol), ``start_values``, ``std_errors`` and
    ``correlation`` / ``covariance`` (from the curvature of the negative log-likelihood at the
    optimum; NaN where unknown), ``parameters`` (start, bounds, best and standard error in one
    frame), ``streams`` (each observed stream before and after the fit: n, bias, RMSE, R²,
    NSE, its share of the objective), ``objective`` and ``start_objective``, ``runs`` and
    ``failures`` (over all phases), ``wall_seconds``, ``starts`` (each start of the fit),
    ``posterior`` (the MCMC sample, one row per kept draw, with ``chain``, ``generation`` and
    ``log_density``) and ``rhat`` when ``mcmc`` ran, ``cancelled``, ``notes``; ``site`` is the
    fitted site and ``points(stream)`` the observed and modelled values of one stream.
    """

    def __init__(self, outcome, origin):
        from .site import Site  # site.py imports this module

        symbols = list(outcome["symbols"])
        self.symbols = symbols
        self.values = _series(outcome["best_values"], symbols, "best")
        self.start_values = _series(outcome["start_values"], symbols, "start")
        self.bounds = pd.DataFrame({"lower": outcome["lower"], "upper": outcome["upper"]},
                                   index=pd.Index(symbols, name="symbol"))
        self.objective = outcome["best_objective"]
        self.start_objective = outcome["start_objective"]
        u = outcome["uncertainty"]
        nan = np.full((len(symbols), len(symbols)), np.nan)
        self.std_errors = _series(u["standard_errors"] if u else [np.nan] * len(symbols),
                                  symbols, "std_error")
        index = pd.Index(symbols, name="symbol")
        self.correlation = pd.DataFrame(u["correlation"] if u else nan, index=index,
                                        columns=symbols)
        self.covariance = pd.DataFrame(u["covariance"] if u else nan, index=index,
                                       columns=symbols)
        self.uncertainty_note = (u["message"] if u else "not estimated") or None
        self.streams = _streams_frame(outcome["before"], outcome["after"])
        self._points = {"before": {s["stream"]: s for s in outcome["before"]},
                        "after": {s["stream"]: s for s in outcome["after"]}}
        self.starts = pd.DataFrame(
            [{"value": s["value"], "runs": s["runs"], "failed": s["failed"], "ran": s["ran"],
              "status": s["status"],
              **{f"start_{k}": v for k, v in zip(symbols, s["start"])},
              **{f"best_{k}": v for k, v in zip(symbols, s["best"] or [np.nan] * len(symbols))}}
             for s in outcome["starts"]])
        self.starts.index.name = "start"
        self.best_start = outcome["best_start"]
        self.runs = outcome["runs"]
        self.failures = outcome["failures"]
        self.phase_runs = {k: {"runs": v[0], "failed": v[1]}
                           for k, v in outcome["phase_runs"].items()}
        self.wall_seconds = outcome["wall_seconds"]
        self.cancelled = outcome["cancelled"]
        self.cancelled_in = outcome["cancelled_in"]
        self.notes = list(outcome["notes"])
        p = outcome["posterior"]
        if p is None:
            self.posterior = self.rhat = self.acceptance = None
        else:
            sample = np.asarray(p["sample"]).reshape(-1, len(symbols))
            self.posterior = pd.DataFrame(sample, columns=symbols)
            self.posterior.insert(0, "chain", np.asarray(p["chain"], dtype=int))
            self.posterior.insert(1, "generation", np.asarray(p["generation"], dtype=int))
            self.posterior["log_density"] = p["log_density"]
            self.rhat = _series(p["rhat"], symbols, "rhat")
            self.acceptance = pd.Series(p["acceptance"], name="acceptance",
                                        index=pd.RangeIndex(len(p["acceptance"]), name="chain"))
        self.site = Site(outcome["fitted"], origin)
        self._origin = origin

    @property
    def parameters(self) -> pd.DataFrame:
        """Start value, bounds, best value and standard error of each free parameter."""
        return pd.DataFrame({"start": self.start_values, "lower": self.bounds["lower"],
                             "upper": self.bounds["upper"], "best": self.values,
                             "std_error": self.std_errors})

    def points(self, stream) -> pd.DataFrame:
        """One stream's points: observed value and sd, and the model before and after the fit,
        indexed by date when the site's calendar is known (by the middle day of a month or
        year when aggregated), else by model day."""
        if stream not in self._points["after"]:
            raise KeyError(f"no stream {stream!r}; the streams are "
                           f"{', '.join(self._points['after'])}")
        before, after = self._points["before"][stream], self._points["after"][stream]
        observed = ~np.isnan(after["observed"])
        times = np.asarray(after["time"])[observed]
        if self._origin is not None:
            index = pd.DatetimeIndex(np.datetime64(self._origin, "D")
                                     + np.floor(times - 1).astype("timedelta64[D]"), name="date")
        else:
            index = pd.Index(times, name="time")
        b_observed = ~np.isnan(before["observed"])
        before_model = pd.Series(np.asarray(before["model"])[b_observed],
                                 index=np.asarray(before["time"])[b_observed])
        return pd.DataFrame({
            "observed": np.asarray(after["observed"])[observed],
            "sd": np.asarray(after["sd"])[observed],
            "before": before_model.reindex(times).to_numpy(),
            "after": np.asarray(after["model"])[observed],
        }, index=index)

    def __repr__(self):
        state = f", cancelled in the {self.cancelled_in}" if self.cancelled else ""
        return (f"<tesmo.Calibration: objective {self.start_objective:.6g} -> "
                f"{self.objective:.6g}, {self.runs} runs ({self.failures} failed), "
                f"{self.wall_seconds:.1f} s{state}>\n{self.parameters!r}")


def calibrate(site, observations, free, *, start=None, stop=None, fit=None, weight=None,
              aggregate=None, min_valid=None, sigma=None, method="bobyqa", starts=4,
              design="sobol", max_runs=2000, seed=1, jobs=0, uncertainty=True, mcmc=None,
              chains=3, burn_in=None, thin=1, format="auto", min_quality=0.8, progress=None,
              progress_every=0.25):
    request = _tesmo.CalibrateRequest()
    request.origin = site.origin.isoformat() if site.origin is not None else ""
    if isinstance(observations, (str, os.PathLike, pd.DataFrame)):
        observations = [observations]
    tables = []
    for k, o in enumerate(observations):
        if isinstance(o, (str, os.PathLike)):
            tables.append(os.fspath(o))
        elif isinstance(o, pd.DataFrame):
            tables.append(_observation_table(o, site.origin, f"observations[{k}]"))
        else:
            raise TypeError(f"observations[{k}]: expected a file path or a DataFrame, not "
                            f"{type(o).__name__}")
    if not tables:
        raise InputError("observations: nothing to fit to")
    request.observations = tables
    _free(request, free)
    if fit is not None:
        request.fit = [fit] if isinstance(fit, str) else [str(s) for s in fit]
    request.weight = _per_stream("weight", weight, _number)
    request.aggregate = _per_stream("aggregate", aggregate, _text)
    request.min_valid = _per_stream("min_valid", min_valid, _number)
    request.sigma = _per_stream("sigma", sigma, _text)
    request.start = None if start is None else _number("start", start)
    request.stop = None if stop is None else _number("stop", stop)
    request.method = _text("method", method)
    request.starts = _whole("starts", starts)
    request.design = _text("design", design)
    request.max_runs = _whole("max_runs", max_runs)
    request.seed = _whole("seed", seed)
    request.jobs = _whole("jobs", jobs)
    request.uncertainty = bool(uncertainty)
    request.mcmc = _whole("mcmc", mcmc, optional=True)
    request.chains = _whole("chains", chains)
    request.burn_in = _whole("burn_in", burn_in, optional=True)
    request.thin = _whole("thin", thin)
    request.format = _text("format", format)
    request.min_quality = _number("min_quality", min_quality)
    request.progress_seconds = _number("progress_every", progress_every)
    if progress is not None and not callable(progress):
        raise TypeError("progress: expected a callable or None")
    outcome = _tesmo.calibrate(site._core, request, progress)
    result = Calibration(outcome, site.origin)
    interrupt = outcome["interrupt"]
    if interrupt is not None:
        # The best values so far go with the exception, so that an interrupted fit is not lost.
        interrupt.calibration = result
        raise interrupt
    return result
