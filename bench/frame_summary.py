# Frame times between two marks of a run's frame log (bench/game_session.sh writes both files):
#   python3 bench/frame_summary.py FRAMES_LOG MARKS FROM TO SKIP_MS LABEL
# prints, under LABEL, the frame count, the interval's and the work's median and 99th
# percentile, leaving out the frames of the first SKIP_MS milliseconds after FROM.
# The other scripts' summaries print their spreads with print_spread.
import statistics
import sys


def print_spread(prefix, intervals, works):
    """The interval's and the work's median, 99th percentile and largest, a line each."""
    pct = lambda v, p: v[min(len(v) - 1, int(p * len(v)))]
    for name, values in (("interval_ms", sorted(intervals)), ("work_ms", sorted(works))):
        print(f"{prefix}{name} median {statistics.median(values):.2f} p99 {pct(values, 0.99):.2f} max {values[-1]:.2f}")


def main(log, marks, start, stop, skip_ms, label):
    # The game is still writing: a last line may be cut short.
    rows = [f for f in (l.split() for l in open(log) if l.startswith("frame ")) if len(f) == 4]
    m = dict((l.split()[1], int(l.split()[2])) for l in open(marks))
    frames = rows[m[start]:m[stop]]
    skipped = 0.0
    while frames and skipped < float(skip_ms):
        skipped += float(frames[0][1])
        frames = frames[1:]
    if not frames:
        sys.exit(f"{label}: no frames between the marks {start} and {stop}")
    print(f"{label} frames {len(frames)}")
    print_spread(f"{label} ", [float(r[1]) for r in frames], [float(r[2]) for r in frames])
    print(f"{label} rss_mb peak {max(float(r[3]) for r in frames):.1f}")


if __name__ == "__main__":
    main(*sys.argv[1:7])
