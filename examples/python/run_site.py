"""Runs the example site for four years from Python and plots one year of it.

    python3 examples/python/run_site.py [PICTURE.png] [--year 2013]

Prints the yearly totals of photosynthesis, NEP and evapotranspiration and draws the daily
photosynthesis, NEP, leaf area and evapotranspiration of one year.
"""

import argparse
import pathlib

import matplotlib

matplotlib.use("Agg")  # draws into a file; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import tesmo  # noqa: E402

EXAMPLES = pathlib.Path(__file__).resolve().parents[1]
SERIES = ["Ps", "NEP", "LAI", "ET"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("picture", nargs="?", default="newyork-year.png")
    parser.add_argument("--year", type=int, default=2013)
    args = parser.parse_args()

    site = tesmo.Site.read(EXAMPLES / "newyork.par", EXAMPLES / "newyork.drr")
    out = site.run(1, 1461, outputs=SERIES)  # indexed by date: the site knows its calendar
    units = out.attrs["units"]  # daily rates: a year's sum is the year's total

    yearly = out[["Ps", "NEP", "ET"]].groupby(out.index.year).sum()
    print("yearly sums (Ps and NEP in g C m-2, ET in mm H2O):")
    print(yearly.round(1).to_string())

    year = out.loc[str(args.year)]
    fig, axes = plt.subplots(len(SERIES), 1, sharex=True, figsize=(8, 9))
    for ax, symbol in zip(axes, SERIES):
        ax.plot(year.index, year[symbol], lw=1)
        ax.set_ylabel(f"{symbol}\n[{units[symbol]}]")
        ax.set_title(out.attrs["names"][symbol], fontsize=9, loc="left")
        ax.grid(alpha=0.3)
    axes[0].figure.suptitle(f"Example site, {args.year}")
    fig.autofmt_xdate()
    fig.tight_layout()
    fig.savefig(args.picture, dpi=120)
    print(f"wrote {args.picture}")


if __name__ == "__main__":
    main()
