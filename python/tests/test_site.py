import math

import numpy as np
import pandas as pd
import pytest

import tesmo
from conftest import EXAMPLE_DRR, EXAMPLE_PAR, rewrite_line


def test_catalogue_lists_every_table_with_units_and_owners():
    c = tesmo.catalogue()
    counts = c["kind"].value_counts()
    assert set(counts.index) == {"driver", "state", "derivative", "process", "parameter"}
    # Indices run 1..n within each kind, in table order.
    # Indices run 1..n within each table, in table order; the states' derivatives come first
    # in the process table.
    tables = c["kind"].replace({"derivative": "process"})
    for kind, rows in c.groupby(tables):
        assert list(rows["index"]) == list(range(1, len(rows) + 1)), kind
    assert counts["derivative"] == counts["state"]
    mf = c[(c["kind"] == "parameter") & (c["symbol"] == "mF")].iloc[0]
    assert mf["process"] != "" and mf["units"] != ""
    # Every output column is a driver, state or process of the catalogue.
    known = set(c["symbol"])
    assert set(tesmo.output_symbols()) <= known
    # The caller's copy cannot damage the package's.
    c.loc[0, "symbol"] = "changed"
    assert tesmo.catalogue().loc[0, "symbol"] != "changed"


def test_parameters_by_symbol_take_effect_and_unknown_are_refused(example):
    site = example.copy()
    base = site.run(1, 60, outputs=["NEP", "Cl"])
    old = site.parameters["Deltad"]
    site.parameters["Deltad"] = old * 1.5
    assert site.parameters["Deltad"] == old * 1.5
    assert example.parameters["Deltad"] == old  # copies are independent
    changed = site.run(1, 60, outputs=["NEP", "Cl"])
    assert not changed["NEP"].equals(base["NEP"])
    site.parameters["Deltad"] = old
    pd.testing.assert_frame_equal(site.run(1, 60, outputs=["NEP", "Cl"]), base)

    with pytest.raises(tesmo.UnknownSymbolError, match="Could not find symbol, nope"):
        site.parameters["nope"] = 1.0
    with pytest.raises(KeyError):
        site.parameters["Cl"]  # a state, not a parameter
    for bad in (math.nan, math.inf):
        with pytest.raises(tesmo.InputError, match="finite"):
            site.parameters["mF"] = bad
    with pytest.raises(TypeError):
        site.parameters["mF"] = "30"


def test_initial_states_and_hold_marks(example):
    site = example.copy()
    site.states["Cl"] = 900.0
    site.states.hold = {"Cl"}
    out = site.run(1, 30, outputs=["Cl"])
    assert (out["Cl"] == 900.0).all()
    assert site.states.to_frame().loc["Cl", "hold"]
    with pytest.raises(tesmo.UnknownSymbolError):
        site.states.hold = {"mF"}


def test_site_from_frames_runs_as_the_files(example):
    site = tesmo.Site.from_frames(example.parameters.to_series(), example.states.to_frame(),
                                  example.drivers)
    assert site.origin == example.origin
    pd.testing.assert_frame_equal(site.run(1, 400), example.run(1, 400))

    drivers = example.drivers.rename(columns={"Ca": "CO2"})
    with pytest.raises(tesmo.UnknownSymbolError, match="CO2"):
        tesmo.Site.from_frames(example.parameters.to_series(), example.states.to_frame(),
                               drivers)
    params = example.parameters.to_series().drop("mF")
    with pytest.raises(tesmo.InputError, match="no value for mF"):
        tesmo.Site.from_frames(params, example.states.to_frame(), example.drivers)
    drivers = example.drivers.copy()
    drivers.iloc[3, 2] = np.nan
    with pytest.raises(tesmo.InputError, match="not a finite number"):
        tesmo.Site.from_frames(example.parameters.to_series(), example.states.to_frame(),
                               drivers)


def _bad_number(line):
    field = line.split()[6]
    return line.replace(field, "1.5,0", 1)


@pytest.mark.parametrize("which, line, field", [("drr", 14, 7), ("par", 11, 1)])
def test_bad_file_raises_value_error_naming_file_line_and_field(tmp_path, which, line, field):
    if which == "drr":
        bad = rewrite_line(EXAMPLE_DRR, tmp_path / "bad.drr", line, _bad_number)
        args = (EXAMPLE_PAR, bad)
    else:
        bad = rewrite_line(EXAMPLE_PAR, tmp_path / "bad.par", line,
                           lambda s: s[:26] + "abc" + s[29:])
        args = (bad, EXAMPLE_DRR)
    with pytest.raises(ValueError) as caught:
        tesmo.Site.read(*args)
    e = caught.value
    assert isinstance(e, tesmo.FileError)
    assert e.message == "Invalid numeric input"
    assert (e.file, e.line, e.field) == (str(bad), line, field)
    assert str(e) == f"Invalid numeric input ({bad}, line {line}, field {field})"


def test_missing_file_is_also_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError) as caught:
        tesmo.Site.read(tmp_path / "none.par", EXAMPLE_DRR)
    assert isinstance(caught.value, tesmo.FileError)
    assert caught.value.file == str(tmp_path / "none.par")


def test_site_pickles_with_its_drivers(example):
    import pickle
    site = pickle.loads(pickle.dumps(example))
    assert site.origin == example.origin
    pd.testing.assert_frame_equal(site.run(1, 100, outputs=["NEP"]),
                                  example.run(1, 100, outputs=["NEP"]))


def test_spinup_converges_and_hands_back_the_last_cycle_end_states(example):
    before = example.states["Ch"]
    spun, report = example.spinup(max_years=40)
    assert report.attrs["end"] == "converged" and report.attrs["converged"]
    assert len(report) >= 2 and report["settled"].iloc[-2:].all()
    # A run from the spun-up site starts where the last cycle ended.
    first = spun.run(1, 2, outputs=["CTS", "NTP"]).iloc[0]
    assert first["CTS"] == pytest.approx(report["CTS"].iloc[-1], rel=1e-12)
    assert first["NTP"] == pytest.approx(report["NTP"].iloc[-1], rel=1e-12)
    assert spun.parameters["mF"] == example.parameters["mF"]
    assert example.states["Ch"] == before  # the site itself is left as it was


@pytest.mark.parametrize("pools, max_years, match", [
    ({"CTS": 1e-12}, 3, "year_limit"),
    (["NoSuchPool"], 40, None),
])
def test_spinup_year_limit_and_unknown_pool(example, pools, max_years, match):
    if match is None:
        with pytest.raises(tesmo.Error, match="NoSuchPool"):
            example.spinup(pools, cycle_days=365, max_years=max_years)
        return
    _, report = example.spinup(pools, cycle_days=365, max_years=max_years)
    assert report.attrs["end"] == match and len(report) == 3
    assert list(report.attrs["tolerances"]) == ["CTS"]
