#!/bin/bash
# The sprite scenes against LÖVE's, alternated in one window: each round runs bench_sprites of
# every build given, then the LÖVE anchor, on the same cores, and the script prints the medians
# of the rounds (loop_ms for ours, ms_per_frame for LÖVE) with their ratios to LÖVE's.
#
#   bench/sprites_vs_love.sh [-c CPUS[;CPUS...]] [-r ROUNDS] [-b DIR] [-o OUT_DIR]
#
# CPUS is a taskset list, several separated by ';' (default "0,1;0-4;all"); ROUNDS the rounds per
# core set (default 3). -b adds a build to time before this tree's: a folder holding its
# bench_sprites and the layers' libraries beside it (repeatable). LÖVE (`love`, 11.x) and the
# anchor scene in ../shared/anchors/love-sprites (LOVE_ANCHOR names another) are needed for the LÖVE column; without them
# the script times the builds only. The machine's one-minute load is printed per round.
set -euo pipefail
cd "$(dirname "$0")/.."
sets="0,1;0-4;all" rounds=3 out=$(mktemp -d) builds=()
while getopts c:r:b:o: opt; do
  case $opt in
    c) sets=$OPTARG ;; r) rounds=$OPTARG ;; b) builds+=("$OPTARG") ;; o) out=$OPTARG ;;
    *) sed -n 2,12p "$0"; exit 2 ;;
  esac
done
builds+=("build/bench")
anchor=${LOVE_ANCHOR:-../shared/anchors/love-sprites}
have_love=0
if command -v love > /dev/null && [ -f "$anchor/main.lua" ]; then have_love=1; fi
export SDL_VIDEODRIVER=offscreen
filter='count:1000/px:64$|count:20000/px:16$'
mkdir -p "$out"

IFS=';' read -ra cpu_sets <<< "$sets"
for cpus in "${cpu_sets[@]}"; do
  [ "$cpus" = all ] && cpus=0-$(($(nproc) - 1))
  for r in $(seq "$rounds"); do
    echo "cores $cpus round $r load $(cut -d' ' -f1 /proc/loadavg)"
    for i in "${!builds[@]}"; do
      dir=${builds[$i]}
      if [ "$dir" = build/bench ]; then lib=; else lib=$dir; fi
      LD_LIBRARY_PATH=$lib taskset -c "$cpus" "$dir/bench_sprites" --benchmark_filter="$filter" \
        > "$out/b$i-$cpus-$r.txt" 2>&1
    done
    if [ $have_love = 1 ]; then
      (cd "$anchor" && SPRITES=1000 FRAMES=100 SCALE=1 taskset -c "$cpus" love . ;
       SPRITES=20000 FRAMES=100 SCALE=0.25 taskset -c "$cpus" love .) > "$out/love-$cpus-$r.txt" 2>&1 || true
    fi
  done
done

python3 - "$out" "$have_love" "$sets" "$rounds" "${builds[@]}" <<'EOF'
import os, re, statistics, sys
out, have_love, sets, rounds, builds = sys.argv[1], sys.argv[2] == "1", sys.argv[3], int(sys.argv[4]), sys.argv[5:]
nproc = os.cpu_count()
scenes = [("1000", "64"), ("20000", "16")]

def ours(path, count, px):
    for line in open(path):
        if f"count:{count}/px:{px} " in line:
            m = re.search(r"loop_ms=([0-9.]+)(k?)", line)
            u = re.search(r"update_cpu_ms=([0-9.]+)", line)
            d = re.search(r"draw_cpu_ms=([0-9.]+)", line)
            if m:
                return float(m.group(1)) * (1000 if m.group(2) else 1), float(u.group(1)), float(d.group(1))
    return None

def love(path, count):
    for line in open(path):
        m = re.search(rf"sprites={count} .*ms_per_frame=([0-9.]+)", line)
        if m:
            return float(m.group(1))
    return None

med = lambda v: statistics.median(v) if v else float("nan")
names = [b if b != "build/bench" else "this tree" for b in builds]
print("scene | cores | " + " | ".join(f"{n} loop_ms (update+draw cpu)" for n in names) +
      (" | LÖVE ms_per_frame | ratios to LÖVE" if have_love else ""))
for cpus in sets.split(";"):
    c = f"0-{nproc - 1}" if cpus == "all" else cpus
    for count, px in scenes:
        cells, loops = [], []
        for i in range(len(builds)):
            rows = [ours(f"{out}/b{i}-{c}-{r}.txt", count, px) for r in range(1, rounds + 1)]
            rows = [x for x in rows if x]
            loop = med([x[0] for x in rows])
            loops.append(loop)
            cells.append(f"{loop:.2f} ({med([x[1] for x in rows]):.2f}+{med([x[2] for x in rows]):.2f})")
        line = f"{count} x {px} px | {c} | " + " | ".join(cells)
        if have_love:
            lv = med([v for v in (love(f"{out}/love-{c}-{r}.txt", count) for r in range(1, rounds + 1)) if v])
            line += f" | {lv:.2f} | " + " / ".join(f"{l / lv:.2f}" for l in loops)
        print(line)
print(f"out: {out}")
EOF
