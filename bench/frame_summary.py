# Frame times between two marks of a run's frame log (bench/game_session.sh writes both files):
#   python3 bench/frame_summary.py FRAMES_LOG MARKS FROM TO SKIP_MS LABEL
# prints, under LABEL, the frame count, the interval's and the work's median and 99th
# percentile, leaving out the frames of the first SKIP_MS milliseconds after FROM.
import statistics
import sys

log, marks, start, stop, skip_ms, label = sys.argv[1:7]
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
iv = sorted(float(r[1]) for r in frames)
work = sorted(float(r[2]) for r in frames)
pct = lambda v, p: v[min(len(v) - 1, int(p * len(v)))]
print(f"{label} frames {len(iv)}")
print(f"{label} interval_ms median {statistics.median(iv):.2f} p99 {pct(iv, 0.99):.2f} max {iv[-1]:.2f}")
print(f"{label} work_ms median {statistics.median(work):.2f} p99 {pct(work, 0.99):.2f} max {work[-1]:.2f}")
print(f"{label} rss_mb peak {max(float(r[3]) for r in frames):.1f}")
