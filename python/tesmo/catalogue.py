"""The model's catalogue: every driver, state, process and parameter."""

from __future__ import annotations

import functools

import pandas as pd

from . import _tesmo
from .errors import unknown_symbol

MODEL_NAME = _tesmo.MODEL_NAME
MODEL_VERSION = _tesmo.MODEL_VERSION
TIME_UNIT = _tesmo.TIME_UNIT


@functools.lru_cache(maxsize=None)
def _entries():
    return pd.DataFrame(_tesmo.catalogue_entries(),
                        columns=["kind", "index", "symbol", "name", "units", "process"])


def catalogue() -> pd.DataFrame:
    """Every entry of the model's tables, in table order, one row each.

    Columns: ``kind`` ("driver", "state", "derivative" (process entries 1-61, the states'
    derivatives), "process" or "parameter"), ``index`` (1-based, in its table), ``symbol``,
    ``name``, ``units`` and ``process`` (the process that owns a parameter; empty otherwise).
    """
    return _entries().copy()


@functools.lru_cache(maxsize=None)
def _indices(kind):
    e = _entries()
    rows = e[e["kind"] == kind]
    return dict(zip(rows["symbol"], rows["index"].astype(int)))


@functools.lru_cache(maxsize=None)
def _symbols(kind):
    return tuple(_indices(kind))


def index_of(kind, symbol):
    """The 1-based index of a driver, state or parameter; UnknownSymbolError when none."""
    try:
        return _indices(kind)[symbol]
    except (KeyError, TypeError):
        raise unknown_symbol(symbol) from None


@functools.lru_cache(maxsize=None)
def _output_columns():
    columns = _tesmo.output_columns()
    return (tuple(c[0] for c in columns), {c[0]: c[1] for c in columns},
            {c[0]: c[2] for c in columns})


def output_symbols():
    """The symbols of the columns of an output row after the time: drivers, states, named
    processes."""
    return list(_output_columns()[0])
