#!/usr/bin/env bash
# Tries QUIRA-8 without an instrument, in one command: builds the program and the simulator,
# starts two simulated gauges on pseudo-terminals, points the port map of a demo program
# folder at them and starts the program there. Arguments go to the program.
#   COM1  ARDA-GAUGE FE-K / FN-K, online: a reading every 2 s while a run has the port open
#         (lower tool bar: "ARDA-GAUGE Online"; Esc or ENDE stops the run)
#   COM2  ZENTRA-GAUGE FE-L / FN printing its memory when the port is opened
#         (Schnittstelle -> Schnittstelle wählen: COM2, then Daten-Transfer von.. ->
#         Schichtdickenmessgeräte -> 5 ZENTRA-GAUGE FE-L / FN)
# The demo folder (QUIRA8_DEMO_HOME, else ~/.local/share/quira8-demo) keeps what you save
# there, and has the sample series in mes/Beispiele; your own program folder is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh quira8 quira8-sim >/dev/null

home=${QUIRA8_DEMO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/quira8-demo}
links=$(mktemp -d "${TMPDIR:-/tmp}/quira8-demo.XXXXXX")
pids=()
aufraeumen() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$links"
}
trap aufraeumen EXIT

sim() { # sim NAME INSTRUMENT [OPTION...]
  local name=$1 instrument=$2
  shift 2
  ./build/tools/quira8-sim --link "$links/$name" --instrument "$instrument" "$@" \
    </dev/null >"$links/$name.log" 2>&1 &
  pids+=($!)
}
sim com1 arda-gauge-online --delay 2000
sim com2 print-stream --delay 1500
for _ in $(seq 100); do
  [ -e "$links/com1" ] && [ -e "$links/com2" ] && break
  sleep 0.1
done
if ! [ -e "$links/com1" ] || ! [ -e "$links/com2" ]; then
  echo "Der Simulator ist nicht gestartet:" >&2
  cat "$links"/*.log >&2
  exit 1
fi

# The demo folder's port map names the simulated gauges (Windows-1252, CR LF as the program
# writes its files). A new folder then gets COM1 as its port.
mkdir -p "$home"
printf '# scripts/demo.sh: die simulierten Ger\xe4te der Vorf\xfchrung\r\nCOM1=%s\r\nCOM2=%s\r\n' \
  "$links/com1" "$links/com2" >"$home/ports.conf"

cat <<TEXT
QUIRA-8 zum Ausprobieren (Programmordner $home)
  COM1: ARDA-GAUGE online - Knopf "ARDA-GAUGE Online", ein Messwert alle 2 s, Esc beendet
  COM2: ZENTRA-GAUGE FE-L / FN - Schnittstelle wählen: COM2, dann
        Daten-Transfer von.. > Schichtdickenmessgeräte > 5 ZENTRA-GAUGE FE-L / FN
  Beispielreihen: Datei > Öffnen, Ordner Beispiele.  Hilfe: F1
TEXT
status=0
env -u QUIRA8_LIBRARY -u QUIRA8_HOME ./build/app/quira8 --home "$home" "$@" || status=$?
exit "$status"
