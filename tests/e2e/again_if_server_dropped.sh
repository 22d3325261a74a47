#!/usr/bin/env bash
# Runs an e2e test once more when it failed only where the audio server was seen dropping samples (status 3):
# a desktop's server does that now and then on a busy machine, and one such run says nothing of the game.
# Any other failure, or a second one of that kind, fails.
test=$1
shift
bash "$test" "$@"
rc=$?
if ((rc == 3)); then
  echo "again: the audio server dropped samples where the test failed; running it once more"
  bash "$test" "$@"
  rc=$?
fi
((rc == 3)) && rc=1
exit "$rc"
