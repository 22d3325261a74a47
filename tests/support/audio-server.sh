#!/usr/bin/env bash
# Starts and stops a private PulseAudio server with one null sink, for tests that need a real audio path.
#
#   audio-server.sh start DIR [SINK]   prints the environment to use, one VAR=value a line
#   audio-server.sh stop DIR           stops the server and its feeder and removes DIR
#
# With AUDIO_SERVER_OWNER=PID in the environment of start, the server is also stopped once that process has
# gone, so a test killed on its timeout leaves nothing running.
#
# DIR must not exist yet or be empty; it becomes the server's runtime, state and home directory, so nothing of
# the caller's session (or the lack of one: root, no session bus) matters. The sink runs at the game's own
# rate, 16-bit mono, so what its monitor source SINK.monitor records is the sounds' samples unchanged.
set -euo pipefail

usage() { echo "usage: $0 start DIR [SINK] | stop DIR" >&2; exit 2; }
[[ $# -ge 2 ]] || usage
cmd=$1
dir=$2
sink=${3:-retrax_null}

# Everything the server and its clients look at points into DIR.
server_env() {
  export HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" PULSE_RUNTIME_PATH="$dir" \
         PULSE_STATE_PATH="$dir" PULSE_CONFIG_PATH="$dir/config" PULSE_SERVER="unix:$dir/native"
  unset DBUS_SESSION_BUS_ADDRESS
}

stop_server() {
  server_env
  if [[ -f "$dir/watchdog.pid" && "$(cat "$dir/watchdog.pid")" != "$$" ]]; then
    kill "$(cat "$dir/watchdog.pid")" 2>/dev/null || true
  fi
  if [[ -f "$dir/feeder.pid" ]]; then
    kill "$(cat "$dir/feeder.pid")" 2>/dev/null || true
  fi
  if [[ -f "$dir/pid" ]]; then
    local pid
    pid=$(cat "$dir/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

case $cmd in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    [[ -z "$(ls -A "$dir")" ]] || { echo "$dir is not empty" >&2; exit 1; }
    chmod 700 "$dir"
    mkdir -p "$dir/config"
    server_env
    if ! pulseaudio -D -n --exit-idle-time=-1 --use-pid-file=yes --system=no --disallow-exit=no \
          --log-target="file:$dir/server.log" \
          --load="module-null-sink sink_name=$sink format=s16le rate=22050 channels=1" \
          --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" 2>>"$dir/server.log"; then
      cat "$dir/server.log" >&2
      stop_server
      exit 1
    fi
    for _ in $(seq 100); do
      pactl info >/dev/null 2>&1 && break
      sleep 0.05
    done
    if ! pactl info >/dev/null 2>&1; then
      echo "the audio server did not answer" >&2
      stop_server
      exit 1
    fi
    pactl set-default-sink "$sink"
    # An idle null sink renders ahead by about two seconds, which delays a new stream's start and its
    # notifications; a silent stream keeps it rendering in real time.
    setsid pacat --latency-msec=20 -p -d "$sink" --format=s16le --rate=22050 --channels=1 /dev/zero \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/feeder.pid"
    # The sink rendered ahead before the feeder came; a suspend and resume restarts its clock at now.
    for _ in $(seq 100); do
      [[ -n "$(pactl list short sink-inputs)" ]] && break
      sleep 0.02
    done
    pactl suspend-sink "$sink" 1
    pactl suspend-sink "$sink" 0
    if [[ -n "${AUDIO_SERVER_OWNER:-}" ]]; then
      self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
      setsid bash -c 'while kill -0 "$1" 2>/dev/null && [[ -d "$2" ]]; do sleep 1; done; exec "$3" stop "$2"' \
        watchdog "$AUDIO_SERVER_OWNER" "$dir" "$self" </dev/null >/dev/null 2>&1 &
      echo $! >"$dir/watchdog.pid"
    fi
    echo "PULSE_SERVER=unix:$dir/native"
    echo "PULSE_RUNTIME_PATH=$dir"
    echo "RETRAX_NULL_SINK=$sink"
    ;;
  stop)
    [[ -d "$dir" ]] || exit 0
    dir=$(cd "$dir" && pwd)
    stop_server
    ;;
  *) usage ;;
esac
