import _thread
import threading
import time

import numpy as np
import pandas as pd
import pytest

import tesmo

STOP = 366  # a year: the twin fits take a second or two


@pytest.fixture(scope="module")
def twin(example):
    """Daily photosynthesis and leaf area of 2012 from the example site at its own values
    (aNf, mF as the parameter file has them): observations whose true values are known."""
    truth = {s: example.parameters[s] for s in ("aNf", "mF")}
    observed = example.run(1, STOP, outputs=["Ps", "LAI"])
    # The row at time d + 1 holds day d: observations are dated by the day they describe.
    observed.index = observed.index - pd.Timedelta(days=1)
    return truth, observed.iloc[1:]


def test_twin_fit_recovers_the_true_values(example, twin):
    truth, observed = twin
    site = example.with_values({"aNf": truth["aNf"] * 1.2, "mF": truth["mF"] * 0.85})
    seen = []
    result = site.calibrate(observed, {"aNf": (0.5 * truth["aNf"], 2 * truth["aNf"]),
                                       "mF": (0.5 * truth["mF"], 2 * truth["mF"])},
                            starts=2, max_runs=400, jobs=2, progress=seen.append,
                            progress_every=0.01)
    assert list(result.values.index) == ["aNf", "mF"]
    for symbol, value in truth.items():
        assert result.values[symbol] == pytest.approx(value, rel=1e-3)
    assert result.objective < result.start_objective
    assert not result.cancelled and result.runs >= result.phase_runs["fit"]["runs"] > 10
    # Each stream before and after, fitted much better after.
    streams = result.streams
    assert set(streams.index.get_level_values("stream")) == {"Ps", "LAI"}
    assert (streams.xs("after", level="when")["rmse"]
            < 0.01 * streams.xs("before", level="when")["rmse"]).all()
    assert (streams["n"] == len(observed)).all()
    # Standard errors and a correlation matrix from the curvature.
    assert np.isfinite(result.std_errors).all() and (result.std_errors > 0).all()
    assert np.allclose(np.diag(result.correlation), 1.0)
    # The fitted site carries the best values and runs like any site.
    assert result.site.parameters["aNf"] == result.values["aNf"]
    assert result.site.origin == site.origin
    points = result.points("LAI")
    assert list(points.columns) == ["observed", "sd", "before", "after"]
    np.testing.assert_allclose(points["observed"], observed["LAI"].to_numpy())
    # Progress came on this thread, ending with every run counted.
    assert seen and seen[-1]["runs"] == result.runs


def test_file_and_frame_observations_give_the_same_fit(example, twin, tmp_path):
    truth, observed = twin
    site = example.with_values({"mF": truth["mF"] * 1.1})
    # By model day, with a standard deviation column, as a file and as a frame.
    table = observed[["LAI"]].copy()
    table.index = pd.Index((observed.index - pd.Timestamp(site.origin)).days + 1, name="time")
    table["LAI_sd"] = 0.05
    path = tmp_path / "lai.csv"
    table.to_csv(path)
    kwargs = dict(starts=1, max_runs=60, jobs=1, uncertainty=False)
    from_file = site.calibrate(path, {"mF": (20, 60)}, **kwargs)
    from_frame = site.calibrate(table, {"mF": (20, 60)}, **kwargs)
    assert from_file.values["mF"] == from_frame.values["mF"]
    assert from_file.objective == from_frame.objective
    # Every point has its own standard deviation: none is estimated.
    assert np.isnan(from_file.streams.loc[("LAI", "after"), "sigma_estimated"])
    assert from_file.values["mF"] == pytest.approx(truth["mF"], rel=1e-3)


@pytest.mark.parametrize("observations, free, options, message", [
    (None, {"aNf": (2.0, 1.0)}, {}, "lower bound .* must be less than the upper bound"),
    (None, {"NoSuch": (1.0, 2.0)}, {}, "NoSuch is not a parameter symbol"),
    (None, {"aNf": (1.8, 2.0)}, {}, "Free parameter aNf: the value .* is outside"),
    (None, ["NoSuch"], {}, "NoSuch: Unknown parameter symbol"),
    (None, {"aNf": (1.0, 2.0)}, {"method": "newton"}, "method: 'newton' is not bobyqa"),
    (None, {"aNf": (1.0, 2.0)}, {"progress_every": 0}, "progress_every: 0 must be"),
    (None, {"aNf": (1.0, 2.0)}, {"weight": {"ET": 2.0}}, r"weight\[ET\]: no stream"),
    (None, {"aNf": (1.0, 2.0)}, {"mcmc": 10, "burn_in": 10}, "burn_in: 10 leaves nothing"),
    (None, {"aNf": (1.0, 2.0)}, {"fit": ["ET"]}, "No observation file holds ET"),
    ("bad column", {"aNf": (1.0, 2.0)}, {}, "'Bogus' is not an output symbol"),
    ("bad sd", {"aNf": (1.0, 2.0)}, {}, "column LAI, day 12: a standard deviation must be"),
    ("no calendar", {"aNf": (1.0, 2.0)}, {}, "dates need the site's calendar"),
    ("day twice", {"aNf": (1.0, 2.0)}, {}, "column LAI, day 11: a second value for that day"),
    ("half day", {"aNf": (1.0, 2.0)}, {}, "Row 2: 10.5 is not a whole model day"),
])
def test_bad_inputs_are_value_errors_with_the_model_message(example, observations, free, options,
                                                           message):
    site = example
    frame = pd.DataFrame({"LAI": [1.0, 1.1, 1.2]}, index=pd.Index([10, 11, 12], name="time"))
    if observations == "bad column":
        frame["Bogus"] = 1.0
    elif observations == "bad sd":
        frame["LAI_sd"] = [0.1, 0.1, 0.0]
    elif observations in ("day twice", "half day"):
        frame.index = [10, 11, 11] if observations == "day twice" else [10, 10.5, 12]
    elif observations == "no calendar":
        frame.index = pd.date_range("2012-01-10", periods=3, name="date")
        site = example.copy()
        site.origin = None
    with pytest.raises(ValueError, match=message):
        site.calibrate(frame, free, stop=20, **options)


def test_keyboard_interrupt_stops_the_fit_and_keeps_the_best_so_far(example, twin):
    truth, observed = twin
    site = example.with_values({"aNf": truth["aNf"] * 1.2})
    timer = threading.Timer(0.5, _thread.interrupt_main)
    begun = time.perf_counter()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt) as caught:
            # Thousands of runs of four years: minutes, unless stopped.
            site.calibrate(observed, {"aNf": (1.0, 2.0)}, method="crs2lm", starts=2,
                           max_runs=100000, stop=1461, jobs=2)
    finally:
        timer.cancel()
    assert time.perf_counter() - begun < 10
    partial = caught.value.calibration
    assert partial.cancelled and partial.cancelled_in == "fit"
    assert partial.objective <= partial.start_objective


def test_an_exception_in_the_progress_callback_stops_the_fit(example, twin):
    truth, observed = twin
    site = example.with_values({"aNf": truth["aNf"] * 1.2})

    def stop_here(progress):
        raise RuntimeError(f"stopped at {progress['runs']} runs")

    with pytest.raises(RuntimeError, match="stopped at") as caught:
        site.calibrate(observed, {"aNf": (1.0, 2.0)}, starts=2, max_runs=100000, jobs=2,
                       progress=stop_here, progress_every=0.01)
    assert caught.value.calibration.cancelled


def test_free_parameters_from_a_file(example, twin, tmp_path):
    _, observed = twin
    good = tmp_path / "free.txt"
    good.write_text("# symbol lower upper\nmF 20 60\naNf 1 2\n")
    result = example.calibrate(observed, good, starts=1, max_runs=5, uncertainty=False)
    assert list(result.bounds.index) == ["mF", "aNf"]
    assert result.bounds.loc["mF"].tolist() == [20.0, 60.0]
    bad = tmp_path / "bad.txt"
    bad.write_text("mF 20 60\naNf 2 x\n")
    with pytest.raises(tesmo.FileError) as caught:
        example.calibrate(observed, bad)
    assert caught.value.file.endswith("bad.txt") and caught.value.line == 2
