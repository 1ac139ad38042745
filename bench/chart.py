"""The start-up figures as an SVG chart: client beside floor, every run shown.

Drawn from the same medians and ratios that startup.py prints. The file
depends on the figures alone (fixed ids, no date), so the same figures make
the same file.
"""
import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.lines import Line2D  # noqa: E402
from matplotlib.patches import Patch  # noqa: E402

FLOOR_COLOUR = "#b8b8b8"
CLIENT_COLOUR = "#4a7ab5"
GOAL_COLOUR = "#c0392b"
BAR = 0.36

PANELS = (("s", "time from exec (s)"), ("MiB", "memory after the settle (MiB)"))


def _dots(axes, centre, values, colour):
    """Each run as a dot, spread evenly across its bar (no randomness: the
    file must not change between drawings)."""
    count = len(values)
    width = BAR * 0.7
    xs = [centre - width / 2 + width * (i + 0.5) / count for i in range(count)]
    axes.scatter(xs, values, s=11, color=colour, edgecolors="white", linewidths=0.4, zorder=3)


def _group(axes, x, figure):
    floor_x, client_x = x - BAR / 2, x + BAR / 2
    axes.bar(floor_x, figure["floor_median"], BAR, color=FLOOR_COLOUR, zorder=1)
    axes.bar(client_x, figure["client_median"], BAR, color=CLIENT_COLOUR, zorder=1)
    _dots(axes, floor_x, figure["floor"], "#555555")
    _dots(axes, client_x, figure["client"], "#1c3a63")
    left, right = x - BAR - 0.06, x + BAR + 0.06
    axes.hlines(figure["floor_median"], left, right, colors="black", linestyles="--",
                linewidth=1, zorder=2)
    top = max(figure["client"] + figure["floor"])
    over = False
    if figure["goal"]:
        goal = figure["floor_median"] * figure["goal"]
        axes.hlines(goal, left, right, colors=GOAL_COLOUR, linestyles=":", linewidth=1.5, zorder=2)
        top = max(top, goal)
        over = figure["ratio"] > figure["goal"]
    axes.annotate(f"client/floor {figure['ratio']:.3f}{' (over)' if over else ''}\n"
                  f"paired {figure['paired']:.3f}",
                  (x, top), xytext=(0, 6), textcoords="offset points",
                  ha="center", va="bottom", fontsize=8.5,
                  color=GOAL_COLOUR if over else "black")


def startup_chart(path, figures, runs, settle):
    """figures: dicts with 'label', 'unit', 'client' and 'floor' (every run),
    'client_median', 'floor_median', 'ratio', 'paired', 'goal' (None: no goal)."""
    plt.rcParams.update({"svg.hashsalt": "orvela-bench", "svg.fonttype": "path",
                         "font.size": 9})
    fig, panels = plt.subplots(1, len(PANELS), figsize=(9, 4.8))
    for axes, (unit, ylabel) in zip(panels, PANELS):
        shown = [f for f in figures if f["unit"] == unit]
        for x, figure in enumerate(shown):
            _group(axes, x, figure)
        axes.set_xticks(range(len(shown)),
                        [f["label"] + ("" if f["goal"] else "\n(for information)") for f in shown])
        axes.set_xlim(-0.7, len(shown) - 0.3)
        axes.set_ylabel(ylabel)
        axes.set_ylim(0, axes.get_ylim()[1] * 1.12)  # room for the ratios
        axes.grid(axis="y", color="#e4e4e4", zorder=0)
        axes.set_axisbelow(True)
        axes.spines[["top", "right"]].set_visible(False)
    goal = next(f["goal"] for f in figures if f["goal"])
    fig.legend(handles=[
        Patch(color=FLOOR_COLOUR, label="floor: a bare web view window (median)"),
        Patch(color=CLIENT_COLOUR, label="client (median)"),
        Line2D([], [], marker="o", linestyle="", color="#555555", markersize=4, label="single runs"),
        Line2D([], [], color="black", linestyle="--", linewidth=1, label="floor's median"),
        Line2D([], [], color=GOAL_COLOUR, linestyle=":", linewidth=1.5,
               label=f"goal: client at most {goal:g} × floor"),
    ], loc="lower center", ncol=3, frameon=False, fontsize=8.5)
    fig.suptitle("Start-up and memory of the client against the floor", fontsize=12, y=0.975)
    fig.text(0.5, 0.92, f"medians of {runs} interleaved runs of each, fresh profile every run; "
             f"memory: PSS of the whole process tree {settle:g} s after the page's load",
             ha="center", fontsize=8.5, color="#444444")
    fig.tight_layout(rect=(0, 0.1, 1, 0.93))
    fig.savefig(path, format="svg", metadata={"Date": None})
    plt.close(fig)
