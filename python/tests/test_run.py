import _thread
import subprocess
import threading
import time

import numpy as np
import pandas as pd
import pytest

import tesmo


def _as_written(values):
    """Values as the output file holds them: 13 significant digits, read back."""
    return np.vectorize(lambda v: float(f"{v:.12E}"), otypes=[float])(values)


@pytest.mark.filterwarnings("ignore:The driver data end")
@pytest.mark.parametrize("cli_options, options", [
    ([], {}),
    (["--time-step", "0.5", "--output-step", "7", "--hold", "Wg", "--start", "3"],
     {"time_step": 0.5, "output_step": 7, "hold": ["Wg"], "start": 3}),
])
def test_run_equals_the_command_line_output_file(example, cli, tmp_path, cli_options, options):
    out = tmp_path / "site.out"
    subprocess.run([cli, "run", "-q", "--par", str(tesmo_par()), "--drivers", str(tesmo_drr()),
                    "--out", str(out), "--stop", "1462", *cli_options], check=True)
    written = tesmo.read_output(out)
    start = options.pop("start", 1)
    result = example.run(start, 1462, index="time", **options)
    assert list(result.columns) == list(written.columns)
    np.testing.assert_array_equal(result.index.to_numpy(), written.index.to_numpy())
    # Bit for bit once rounded as the file rounds.
    np.testing.assert_array_equal(_as_written(result.to_numpy()), written.to_numpy())


def tesmo_par():
    from conftest import EXAMPLE_PAR
    return EXAMPLE_PAR


def tesmo_drr():
    from conftest import EXAMPLE_DRR
    return EXAMPLE_DRR


def test_frame_has_dates_units_and_end_states(example):
    out = example.run(1, 366, outputs=["NEP", "Cl", "Ca"])
    assert list(out.columns) == ["NEP", "Cl", "Ca"]
    assert out.index[0] == pd.Timestamp("2012-01-01") and out.index[-1] == pd.Timestamp("2012-12-31")
    cat = tesmo.catalogue().set_index("symbol")
    assert out.attrs["units"]["Ca"] == cat.loc["Ca", "units"]
    ends = tesmo.end_states(out)
    assert len(ends) == (tesmo.catalogue()["kind"] == "state").sum()
    assert ends["Cl"] == out["Cl"].iloc[-1]
    assert out.attrs["run"]["end"] == "completed"
    by_time = example.run(1, 366, outputs=["NEP"], index="time")
    assert by_time.index[0] == 1.0 and by_time.index.name == "time"
    np.testing.assert_array_equal(by_time["NEP"].to_numpy(), out["NEP"].to_numpy())
    with pytest.raises(tesmo.UnknownSymbolError):
        example.run(1, 10, outputs=["NEP", "nope"])


@pytest.mark.parametrize("options, message", [
    ({"time_step": 0}, "time_step: '0' must be greater than 0"),
    ({"stop": 0}, "stop 0: the stop day must come after the start day (1)"),
    ({"steady_every": -1}, "steady_every: '-1' must be 1 or more"),
    ({"output_offset": 1.5}, "output_offset: '1.5' is not a whole number"),
    ({"hold": ["XX"]}, "hold XX: Could not find symbol, XX in array."),
])
def test_bad_options_raise_input_error_with_the_command_line_message(example, options, message):
    stop = options.pop("stop", 10)
    with pytest.raises(tesmo.InputError) as caught:
        example.run(1, stop, **options)
    assert isinstance(caught.value, ValueError)
    assert str(caught.value) == message


def test_unknown_keyword_and_missing_stop_are_type_errors(example):
    with pytest.raises(TypeError, match="time_stpe"):
        example.run(1, 10, time_stpe=1)
    with pytest.raises(TypeError, match="stop"):
        example.run(1)


@pytest.mark.parametrize("symbol, message, rows", [
    ("mF", "Floating point division by zero", 0),
    ("TRmax", "Invalid floating point operation", 3),
])
def test_floating_point_fault_is_model_error_with_rows_before_it(example, symbol, message, rows):
    site = example.copy()
    site.parameters[symbol] = 0.0
    with pytest.raises(tesmo.ModelError) as caught:
        site.run(1, 40, outputs=["NEP"])
    e = caught.value
    assert e.message == message and str(e).startswith(message)
    assert len(e.rows) == rows and e.time is not None


def test_integrator_failure_is_model_error(example):
    site = example.copy()
    site.parameters["Wf"] = 0.0
    with pytest.raises(tesmo.ModelError, match="Step size too small"):
        site.run(1, 40, outputs=["NEP"])


def test_gil_is_released_while_the_model_runs(example):
    # While a long run goes on in another thread, this thread keeps running Python code; a
    # call that held the GIL would let it run only between the calls.
    done = threading.Event()
    thread = threading.Thread(target=lambda: (example.run(1, 1461 * 4, outputs=["NEP"],
                                                          repeat_drivers_every=1461),
                                              done.set()))
    ticks = 0
    thread.start()
    while not done.is_set() and thread.is_alive():
        ticks += 1
        time.sleep(0)
    thread.join()
    assert done.is_set()
    assert ticks > 100


LONG = {"stop": 1461 * 2000, "outputs": ["NEP"], "repeat_drivers_every": 1461}


@pytest.mark.parametrize("call", [
    lambda site: site.run(1, **LONG),
    lambda site: tesmo.ensemble(site, pd.DataFrame({"mF": [40.0, 41.0, 42.0, 43.0]}), jobs=2,
                                **LONG),
], ids=["run", "ensemble"])
def test_keyboard_interrupt_cancels_runs_after_their_step(example, call):
    timer = threading.Timer(0.3, _thread.interrupt_main)
    begun = time.perf_counter()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call(example)
    finally:
        timer.cancel()
    # Eight thousand years take minutes; the interrupt ends the runs at once.
    assert time.perf_counter() - begun < 10
    # The site is untouched and runs again.
    assert len(example.run(1, 10, outputs=["NEP"])) == 10
