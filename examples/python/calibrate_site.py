"""Fits two parameters of the example site to observations with the model's own calibration
(Site.calibrate, the engine of `tesmo-cli calibrate`), and draws the fit.

    python3 examples/python/calibrate_site.py [PICTURE.png] [--noise 0.05] [--jobs 2]

The observations are a twin: daily photosynthesis (Ps) and leaf area (LAI) of 2012 made by the
model itself at its own values of aNf and mF, plus Gaussian noise of a share of each series'
mean, given to the fit as SYMBOL_sd columns. The fit starts 20 % and 15 % away from the true
values and should find them within about two standard errors. The picture shows each series
before and after the fit with the observations.
"""

import argparse
import pathlib

import matplotlib

matplotlib.use("Agg")  # draws into a file; no display needed
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import tesmo  # noqa: E402

EXAMPLES = pathlib.Path(__file__).resolve().parents[1]
OBSERVED = ["Ps", "LAI"]
STOP = 366


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("picture", nargs="?", default="newyork-fit.png")
    parser.add_argument("--noise", type=float, default=0.05)
    parser.add_argument("--jobs", type=int, default=0)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)

    site = tesmo.Site.read(EXAMPLES / "newyork.par", EXAMPLES / "newyork.drr")
    truth = pd.Series({s: site.parameters[s] for s in ("aNf", "mF")})

    # The row at time d + 1 holds day d, so the observation of a day is dated the day before.
    clean = site.run(1, STOP, outputs=OBSERVED).iloc[1:]
    clean.index = clean.index - pd.Timedelta(days=1)
    observations = clean.copy()
    for symbol in OBSERVED:
        sd = args.noise * clean[symbol].abs().mean()
        observations[symbol] += rng.normal(scale=sd, size=len(clean))
        observations[f"{symbol}_sd"] = sd

    start = site.with_values(truth * [1.2, 0.85])
    fit = start.calibrate(observations, {s: (v / 2, v * 2) for s, v in truth.items()},
                          jobs=args.jobs,
                          progress=lambda p: print(f"\r{p['phase']:12} {p['runs']:5} runs, best "
                                                   f"{p['best']:.6g}", end="", flush=True))
    print()
    table = fit.parameters.assign(true=truth)
    table["off, in s.e."] = (table["best"] - table["true"]) / table["std_error"]
    print(table.to_string(float_format=lambda v: f"{v:.5g}"))
    print(fit.streams[["n", "bias", "rmse", "nse"]].to_string(float_format=lambda v: f"{v:.4g}"))
    print(f"{fit.runs} runs in {fit.wall_seconds:.1f} s")

    fig, axes = plt.subplots(len(OBSERVED), 1, sharex=True, figsize=(8, 6))
    for ax, symbol in zip(axes, OBSERVED):
        points = fit.points(symbol)
        ax.plot(points.index, points["observed"], ".", ms=2, color="0.5", label="observed")
        ax.plot(points.index, points["before"], lw=1, label="before the fit")
        ax.plot(points.index, points["after"], lw=1, label="after the fit")
        ax.set_ylabel(f"{symbol}\n({fit.streams.loc[(symbol, 'after'), 'units']})")
    axes[0].legend(loc="upper left", fontsize="small")
    fig.tight_layout()
    fig.savefig(args.picture, dpi=120)
    print(f"picture: {args.picture}")


if __name__ == "__main__":
    main()
