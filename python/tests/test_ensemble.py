import numpy as np
import pandas as pd
import pytest

import tesmo


@pytest.fixture(scope="module")
def design(example):
    base = example.parameters["Deltad"]
    return pd.DataFrame({"Deltad": base * np.array([0.8, 1.0, 1.2, 1.4, 0.9]),
                         "Cl": [700.0, 800.0, 900.0, 1000.0, 750.0]},
                        index=["a", "b", "c", "d", "e"])


def test_threaded_ensemble_equals_single_runs(example, design):
    result = tesmo.ensemble(example, design, stop=400, outputs=["NEP", "Cl"], jobs=2)
    assert list(result.index.get_level_values("member").unique()) == list(design.index)
    for member, row in design.iterrows():
        site = example.copy()
        site.parameters["Deltad"] = row["Deltad"]
        site.states["Cl"] = row["Cl"]
        pd.testing.assert_frame_equal(result.loc[member], site.run(1, 400, outputs=["NEP", "Cl"]),
                                      check_like=False, check_freq=False)
    one = tesmo.ensemble(example, design, stop=400, outputs=["NEP", "Cl"], jobs=1)
    pd.testing.assert_frame_equal(one, result)


def test_failed_member_is_left_out_with_its_message(example):
    mf = example.parameters["mF"]
    bad = pd.DataFrame({"mF": [mf, 0.0, mf * 1.1]}, index=["a", "b", "c"])
    probe = example.copy()
    probe.parameters["mF"] = 0.0
    with pytest.raises(tesmo.ModelError) as fault:
        probe.run(1, 100, outputs=["NEP"])
    with pytest.warns(tesmo.RunWarning, match="1 of 3 members failed"):
        result = tesmo.ensemble(example, bad, stop=100, outputs=["NEP"], jobs=2)
    assert list(result.index.get_level_values("member").unique()) == ["a", "c"]
    assert result.attrs["failures"] == {"b": str(fault.value)}
    with pytest.raises(tesmo.ModelError, match="^member b: Floating point division by zero"):
        tesmo.ensemble(example, bad, stop=100, outputs=["NEP"], jobs=2, fail_fast=True)


def test_design_columns_must_be_parameters_or_states(example):
    with pytest.raises(tesmo.UnknownSymbolError, match="nope"):
        tesmo.ensemble(example, pd.DataFrame({"nope": [1.0]}), stop=10)
    with pytest.raises(tesmo.InputError, match="not a finite number"):
        tesmo.ensemble(example, pd.DataFrame({"mF": [np.nan]}), stop=10)


def test_dask_ensemble_equals_the_threaded_one(example, design):
    distributed = pytest.importorskip("dask.distributed")
    import tesmo.dask
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        remote = tesmo.dask.ensemble(example, design, client, stop=400, outputs=["NEP", "Cl"],
                                     chunk_size=2)
        assert len(client.nthreads()) == 2
    local = tesmo.ensemble(example, design, stop=400, outputs=["NEP", "Cl"])
    pd.testing.assert_frame_equal(remote, local)
    assert remote.attrs == local.attrs
