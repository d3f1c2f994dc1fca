#!/usr/bin/env bash
# The long form of the reliability run. Many tills (till_load) sell at once from the same stock
# on a PostgreSQL cluster of their own for a while, tills being killed (SIGKILL) as they sell,
# at random moments and at the named points of a sale, and started again; the sales they left
# open are given back and the books are checked. Then, on the same server and for the same time,
# PostgreSQL's TPC-B benchmark (pgbench) gives the yardstick of what this machine and server do.
# Then the same run on one SQLite file.
#
#   scripts/reliability.sh [SECONDS]            (default 60)
#
# Environment: MERCANTO_BUILD_DIR (default build), TILLS (8), SQLITE_TILLS (4), SIZE (products,
# counter items and stock-transfer items per product; default 10,8000,800), KILL_EVERY (seconds
# between two kills, 0 for none; default 5), KEEP=1 keeps the work folder.
#
# Prints the sales validated per second, pgbench's tps, the share of the two (the goal is 25 % at
# least), where the processor time went (the server's processes and the tills' for a sale saved,
# the server's and pgbench's for a TPC-B transaction, the time the server spent executing the
# sales' statements, and the most sales a second the server alone could take), the tills killed,
# every rule the books break, where the tills waited (pg_stat_activity, sampled) and the
# statements that took the most time (pg_stat_statements), and the SQLite figures. Exit status 1
# when a rule is broken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MERCANTO_BUILD_DIR:-$root/build}
seconds=${1:-60}
tills=${TILLS:-8}
sqlite_tills=${SQLITE_TILLS:-4}
size=${SIZE:-10,8000,800}
kill_every=${KILL_EVERY:-5}
points=(after-reservation after-head before-commit before-print)

till_load=$build/tests/reliability/till_load
if [ ! -x "$till_load" ]; then
    cmake --build "$build" --target till_load -j2 >/dev/null
fi
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

work=$(mktemp -d /tmp/mercanto-reliability.XXXXXX)
chmod 755 "$work"
cluster=$work/pg
cleanup() {
    "$root/scripts/pg-cluster.sh" stop "$cluster" || true
    if [ "${KEEP:-0}" = 1 ]; then echo "Work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

now() { date +%s.%N; }
hz=$(getconf CLK_TCK)
cores=$(nproc)
# Processor time (clock ticks) of the waited-for children of a process.
cpu_of_children() {
    local f
    read -r -a f <"/proc/$1/stat"
    echo $((f[15] + f[16]))
}
# Processor time (clock ticks) the server has spent: the postmaster, the processes it runs and
# those it has waited for (the sessions that ended).
server_ticks() {
    local pm t=0 s f
    pm=$(head -n 1 "$cluster/data/postmaster.pid")
    for s in /proc/[0-9]*/stat; do
        { read -r -a f <"$s"; } 2>/dev/null || continue
        if [ "${f[0]}" = "$pm" ]; then
            t=$((t + f[13] + f[14] + f[15] + f[16]))
        elif [ "${f[3]}" = "$pm" ]; then
            t=$((t + f[13] + f[14]))
        fi
    done
    echo "$t"
}
# Milliseconds of processor time per unit: ms TICKS COUNT
ms() { awk -v t="$1" -v n="$2" -v hz="$hz" 'BEGIN { printf "%.2f", (n > 0 ? 1000 * t / hz / n : 0) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

# One till's place for the whole run: a till is started, and started again whenever it dies,
# until the time is up. Every second start after a death dies on its own at a named point.
# slot DIR K END DB_ARGS...
slot() {
    local dir=$1 k=$2 end=$3
    shift 3
    local run=0 left rc point
    while :; do
        left=$(awk -v e="$end" -v n="$(now)" 'BEGIN { l = e - n; printf "%d", (l > 0 ? l + 0.5 : 0) }')
        [ "$left" -gt 0 ] || break
        point=
        if [ "$run" -gt 0 ] && [ $((run % 2)) = 0 ]; then
            point=${points[$((RANDOM % ${#points[@]}))]}
        fi
        MERCANTO_KILL_AT=$point "$till_load" "$@" --folder "$dir/till$k-$run" \
            --out "$dir/till$k-$run.txt" --seconds "$left" --seed $((k * 1000 + run)) \
            --till "$k" --size "$size" >>"$dir/tills.log" 2>>"$dir/tills.err" &
        echo $! >"$dir/slot$k.pid"
        rc=0
        wait $! || rc=$?
        if [ "$rc" -ge 128 ]; then echo "$k $run ${point:-SIGKILL}" >>"$dir/deaths"; fi
        run=$((run + 1))
    done
    # The processor time of this place's tills (all its starts, killed ones included).
    cpu_of_children "$BASHPID" >"$dir/cpu$k"
}

# Runs N tills for the time given, killing one every KILL_EVERY seconds; sets elapsed.
# load DIR N DB_ARGS...
load() {
    local dir=$1 n=$2
    shift 2
    mkdir -p "$dir"
    : >"$dir/deaths"
    local start end k pids=()
    start=$(now)
    end=$(awk -v s="$start" -v d="$seconds" 'BEGIN { printf "%.3f", s + d }')
    for ((k = 0; k < n; k++)); do
        slot "$dir" "$k" "$end" "$@" &
        pids+=($!)
    done
    if [ "$kill_every" -gt 0 ]; then
        while awk -v e="$end" -v n="$(now)" -v w="$kill_every" 'BEGIN { exit !(n + w < e) }'; do
            sleep "$kill_every"
            k=$((RANDOM % n))
            kill -9 "$(cat "$dir/slot$k.pid" 2>/dev/null)" 2>/dev/null || true
        done
    fi
    wait "${pids[@]}"
    elapsed=$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.3f", e - s }')
}

# Counts the outcomes of a run's tills: sets saved, refused, failed, deaths, and the statements
# a sale saved took (all, and those of its recording) as the tills that ended counted them.
outcomes() {
    local dir=$1
    per_sale=$(awk '/ saved, / { n = $3; sub(/[^0-9].*/, "", n); s = $(NF - 7); r = $(NF - 5);
        total += n * s; rec += n * r; count += n }
        END { if (count) printf "%.0f statements, %.0f of them in its recording", total / count,
            rec / count; else printf "not known" }' "$dir/tills.log")
    saved=$(cat "$dir"/till*.txt | awk -F'\t' '$2 == "saved"' | wc -l)
    refused=$(cat "$dir"/till*.txt | awk -F'\t' '$2 == "refused"' | wc -l)
    failed=$(cat "$dir"/till*.txt | awk -F'\t' '$2 == "failed"' | wc -l)
    deaths=$(wc -l <"$dir/deaths")
}

# The sales left open given back, then every rule checked; sets broken (the violations).
books() {
    local dir=$1
    shift
    "$till_load" "$@" --check "$dir"/till*.txt >"$dir/broken-before-release.txt" || true
    released=$("$till_load" "$@" --release --folder "$dir")
    "$till_load" "$@" --check --cleaned "$dir"/till*.txt >"$dir/broken.txt" || true
    cat "$dir/broken-before-release.txt" >>"$dir/broken.txt"
    # A few of each rule are written out, then "RULE: N more".
    broken=$(sort -u "$dir/broken.txt" | awk '/: [0-9]+ more$/ { n += $(NF - 1); next }
        NF { n++ } END { print n + 0 }')
}

tills_text() { if [ "$1" = 1 ]; then echo "1 till"; else echo "$1 tills"; fi; }
if [ "$kill_every" -gt 0 ]; then kills="a till killed every $kill_every s"; else kills="no till killed"; fi
echo "== PostgreSQL: $(tills_text "$tills") for $seconds s (shop $size; $kills)"
# A port of its own, away from the ones the test and benchmark clusters try first; another
# cluster starting at the same moment may take it: then another is tried.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
pg=
for attempt in 1 2 3 4 5; do
    port=$((56100 + RANDOM % 800))
    port_free "$port" || continue
    rm -rf "$cluster"
    if pg=$("$root/scripts/pg-cluster.sh" start "$cluster" "$port" 2>"$work/pg-start.log"); then
        break
    fi
    pg=
done
[ -n "$pg" ] || { cat "$work/pg-start.log" >&2; exit 1; }
cat >>"$cluster/data/postgresql.conf" <<CONF
shared_preload_libraries = 'pg_stat_statements'
pg_stat_statements.track = top
CONF
as_pg "$pgbin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w restart >/dev/null
psql "$pg" -qAt -c "CREATE EXTENSION pg_stat_statements" -c "CREATE SCHEMA tills"
pgdb=(--pg "$pg" --schema tills)
"$till_load" "${pgdb[@]}" --setup --size "$size"
psql "$pg" -qAt -c "SELECT pg_stat_statements_reset()" >/dev/null
# Where the tills wait: the sessions waiting on a lock, sampled every half second.
(
    while :; do
        psql "$pg" -qAt -F ' | ' -c "SELECT wait_event_type || ':' || wait_event, \
            left(regexp_replace(query, '\s+', ' ', 'g'), 100) FROM pg_stat_activity WHERE \
            state = 'active' AND wait_event_type = 'Lock'" >>"$work/waits.txt" 2>/dev/null || true
        sleep 0.5
    done
) &
sampler=$!
server_before=$(server_ticks)
load "$work/pgrun" "$tills" "${pgdb[@]}"
server_after=$(server_ticks)
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
read -r run_statements run_exec_ms < <(psql "$pg" -qAt -F ' ' -c "SELECT COALESCE(SUM(calls), 0), \
    round(COALESCE(SUM(total_exec_time + total_plan_time), 0)) FROM pg_stat_statements \
    WHERE query NOT LIKE '%pg_stat%'")
pg_elapsed=$elapsed
outcomes "$work/pgrun"
pg_saved=$saved pg_refused=$refused pg_failed=$failed pg_deaths=$deaths pg_per_sale=$per_sale
books "$work/pgrun" "${pgdb[@]}"
pg_released=$released pg_broken=$broken
pg_rate=$(ratio "$pg_saved" "$pg_elapsed")
pg_server_ms=$(ms $((server_after - server_before)) "$pg_saved")
pg_till_ms=$(ms "$(cat "$work/pgrun"/cpu* | awk '{ t += $1 } END { print t + 0 }')" "$pg_saved")
pg_busy=$(awk -v s="$pg_server_ms" -v t="$pg_till_ms" -v n="$pg_saved" -v e="$pg_elapsed" \
    -v c="$cores" 'BEGIN { printf "%.0f", (s + t) * n / 10 / e / c }')
run_statements=$(ratio "$run_statements" "$pg_saved")
run_exec_ms=$(awk -v t="$run_exec_ms" -v n="$pg_saved" 'BEGIN { printf "%.2f", (n > 0 ? t / n : 0) }')
statements=$(psql "$pg" -qAt -F ' | ' -c "SELECT calls, round(total_exec_time) AS ms, \
    round(mean_exec_time::numeric, 2) AS mean_ms, \
    left(regexp_replace(query, '\s+', ' ', 'g'), 120) FROM pg_stat_statements \
    WHERE query NOT LIKE '%pg_stat%' ORDER BY total_exec_time DESC LIMIT 12")

echo "== pgbench TPC-B on the same server: -s 8, -c 8 -j 2 for $seconds s"
"$pgbin/pgbench" -i -s 8 -q "$pg" >"$work/pgbench-init.log" 2>&1
server_before=$(server_ticks)
("$pgbin/pgbench" -c 8 -j 2 -T "$seconds" "$pg" >"$work/pgbench.log" 2>&1
    cpu_of_children "$BASHPID" >"$work/pgbench.cpu")
server_after=$(server_ticks)
tps=$(awk '/^tps = / { print $3; exit }' "$work/pgbench.log")
tpcb=$(awk '/actually processed/ { split($NF, n, "/"); print n[1]; exit }' "$work/pgbench.log")
tpcb_server_ms=$(ms $((server_after - server_before)) "$tpcb")
tpcb_client_ms=$(ms "$(cat "$work/pgbench.cpu")" "$tpcb")
# The most sales a second the server could take if the tills cost nothing, and that as a share.
cap=$(awk -v m="$pg_server_ms" -v c="$cores" 'BEGIN { printf "%.0f", (m > 0 ? 1000 * c / m : 0) }')
cap_share=$(awk -v a="$cap" -v b="$tps" 'BEGIN { printf "%.1f", (b > 0 ? 100 * a / b : 0) }')
share=$(awk -v a="$pg_rate" -v b="$tps" 'BEGIN { printf "%.1f", (b > 0 ? 100 * a / b : 0) }')

echo "== SQLite: $(tills_text "$sqlite_tills") on one file for $seconds s"
mkdir -p "$work/sqlite"
sqdb=(--sqlite "$work/sqlite/shop.db")
"$till_load" "${sqdb[@]}" --setup --size "$size"
load "$work/sqliterun" "$sqlite_tills" "${sqdb[@]}"
sq_elapsed=$elapsed
outcomes "$work/sqliterun"
sq_saved=$saved sq_refused=$refused sq_failed=$failed sq_deaths=$deaths sq_per_sale=$per_sale
books "$work/sqliterun" "${sqdb[@]}"
sq_released=$released sq_broken=$broken
sq_rate=$(ratio "$sq_saved" "$sq_elapsed")

echo
echo "PostgreSQL, $(tills_text "$tills"), ${pg_elapsed} s:"
echo "  sales validated:        $pg_saved ($pg_rate per second); $pg_refused refused, $pg_failed failed"
echo "  a sale saved took:      $pg_per_sale"
echo "  the server ran:         $run_statements statements per sale saved (refused attempts included)"
echo "  processor time:         server $pg_server_ms ms, tills $pg_till_ms ms per sale saved" \
    "($pg_busy % of $cores cores busy)"
echo "  executing statements:   $run_exec_ms ms per sale saved (waits at locks included; with" \
    "TILLS=1 there are none)"
echo "  tills killed:           $pg_deaths, the books straight after: open sales given back $pg_released"
echo "  rules broken:           $pg_broken"
echo "  pgbench TPC-B:          $tps tps (-s 8 -c 8 -j 2); server $tpcb_server_ms ms," \
    "pgbench $tpcb_client_ms ms of processor time a transaction"
echo "  share:                  $share % (sales per second / TPC-B tps; goal 25 %)"
echo "  tills costing nothing:  at most $cap sales per second for the server alone, $cap_share %"
echo "SQLite, $(tills_text "$sqlite_tills") on one file, ${sq_elapsed} s:"
echo "  sales validated:        $sq_saved ($sq_rate per second); $sq_refused refused, $sq_failed failed"
echo "  a sale saved took:      $sq_per_sale"
echo "  tills killed:           $sq_deaths, open sales given back $sq_released"
echo "  rules broken:           $sq_broken"
echo
echo "Refusals and failures told to the cashiers (PostgreSQL):"
cat "$work/pgrun"/till*.txt | awk -F'\t' '$2 != "saved" && NF >= 8 { print $2 ": " $8 }' |
    sort | uniq -c | sort -rn | head -n 8
echo "Where the PostgreSQL tills waited on locks (samples, waiting statement):"
if [ -s "$work/waits.txt" ]; then sort "$work/waits.txt" | uniq -c | sort -rn | head -n 8; fi
echo "Statements that took the most time (calls | total ms | mean ms | statement):"
echo "$statements"
for run in pgrun sqliterun; do
    if [ -s "$work/$run/broken.txt" ]; then
        echo "Rules broken ($run):"
        sort -u "$work/$run/broken.txt" | head -n 40
    fi
    if ls "$work/$run"/till*/MsgLog.txt >/dev/null 2>&1; then
        echo "Error log lines of the tills ($run), by location:"
        cat "$work/$run"/till*/MsgLog.txt | tr -d '\r' | awk '{ print $(NF-3) }' | sort |
            uniq -c | sort -rn | head -n 10
    fi
done
[ "$pg_broken" = 0 ] && [ "$sq_broken" = 0 ]
