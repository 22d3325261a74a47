#!/usr/bin/env bash
# Starts and stops a private audio server with one null sink, for tests that need a real audio path.
#
#   audio-server.sh start DIR [SINK]   prints the environment to use, one VAR=value a line
#   audio-server.sh stop DIR           stops the server (and all it started) and removes DIR
#
# AUDIO_SERVER picks the server: pulseaudio (the default), or pipewire, which runs as desktops run it: a
# session bus of its own, pipewire, wireplumber and pipewire-pulse. Clients reach either through the
# PulseAudio protocol at PULSE_SERVER.
#
# PulseAudio gets a silent feeder stream that keeps its sink rendering in real time, unless
# AUDIO_SERVER_FEEDER=0; then it suspends an idle sink as a desktop's does. PipeWire never has a feeder.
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
         PULSE_STATE_PATH="$dir" PULSE_CONFIG_PATH="$dir/config" PULSE_SERVER="unix:$dir/native" \
         XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data"
  unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR
}

# stop_pid FILE: ends the process whose id FILE holds, at last by force.
stop_pid() {
  [[ -f $1 ]] || return 0
  local pid
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
}

# start_pipewire: the session bus, pipewire, wireplumber and pipewire-pulse, each with its id in DIR.
start_pipewire() {
  mkdir -p "$dir/state" "$dir/data"
  setsid dbus-daemon --session --address="unix:path=$dir/bus" --nofork --nopidfile </dev/null \
    >"$dir/dbus.log" 2>&1 &
  echo $! >"$dir/dbus.pid"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  for _ in $(seq 100); do [[ -S $dir/bus ]] && break; sleep 0.02; done
  local p
  for p in pipewire wireplumber pipewire-pulse; do
    setsid "$p" </dev/null >"$dir/$p.log" 2>&1 &
    echo $! >"$dir/$p.pid"
    # wireplumber and pipewire-pulse connect to pipewire's socket, which must be there first.
    if [[ $p == pipewire ]]; then
      for _ in $(seq 100); do [[ -S $dir/pipewire-0 ]] && break; sleep 0.02; done
    fi
  done
}

stop_server() {
  server_env
  if [[ -f "$dir/watchdog.pid" && "$(cat "$dir/watchdog.pid")" != "$$" ]]; then
    kill "$(cat "$dir/watchdog.pid")" 2>/dev/null || true
  fi
  if [[ -f "$dir/feeder.pid" ]]; then
    kill "$(cat "$dir/feeder.pid")" 2>/dev/null || true
  fi
  local f
  for f in pid pipewire-pulse.pid wireplumber.pid pipewire.pid dbus.pid; do
    stop_pid "$dir/$f"
  done
  rm -rf "$dir"
}

# null_sink: pipewire-pulse's null sink at the game's own format; its first request may come before
# pipewire can make the node.
null_sink() {
  for _ in $(seq 20); do
    pactl load-module module-null-sink sink_name="$sink" format=s16le rate=22050 channels=1 >/dev/null 2>&1 &&
      return 0
    sleep 0.1
  done
  return 1
}

# answers: the server takes PulseAudio clients.
answers() {
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

case $cmd in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    [[ -z "$(ls -A "$dir")" ]] || { echo "$dir is not empty" >&2; exit 1; }
    chmod 700 "$dir"
    mkdir -p "$dir/config"
    server_env
    server=${AUDIO_SERVER:-pulseaudio}
    feeder=${AUDIO_SERVER_FEEDER:-1}
    if [[ $server == pipewire ]]; then
      feeder=0
      start_pipewire
      if ! answers || ! null_sink; then
        echo "PipeWire did not answer" >&2
        cat "$dir"/*.log >&2
        stop_server
        exit 1
      fi
    else
      # A desktop's PulseAudio suspends a sink that nothing plays to.
      idle=()
      [[ $feeder == 1 ]] || idle=(--load="module-suspend-on-idle timeout=5")
      if ! pulseaudio -D -n --exit-idle-time=-1 --use-pid-file=yes --system=no --disallow-exit=no \
            --log-target="file:$dir/server.log" \
            --load="module-null-sink sink_name=$sink format=s16le rate=22050 channels=1" \
            --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" "${idle[@]}" \
            2>>"$dir/server.log"; then
        cat "$dir/server.log" >&2
        stop_server
        exit 1
      fi
      if ! answers; then
        echo "the audio server did not answer" >&2
        stop_server
        exit 1
      fi
    fi
    # pipewire-pulse keeps the default in wireplumber's metadata, which may come a moment later.
    for _ in $(seq 50); do
      pactl set-default-sink "$sink" 2>/dev/null && break
      sleep 0.1
    done
    if ! pactl set-default-sink "$sink"; then
      stop_server
      exit 1
    fi
    if [[ $feeder == 1 ]]; then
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
    fi
    if [[ -n "${AUDIO_SERVER_OWNER:-}" ]]; then
      self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
      setsid bash -c 'while kill -0 "$1" 2>/dev/null && [[ -d "$2" ]]; do sleep 1; done; exec "$3" stop "$2"' \
        watchdog "$AUDIO_SERVER_OWNER" "$dir" "$self" </dev/null >/dev/null 2>&1 &
      echo $! >"$dir/watchdog.pid"
    fi
    echo "PULSE_SERVER=$PULSE_SERVER"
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
