#!/usr/bin/env bash
# The realtime socket's frames decoded per second against a Python websockets client reading and
# json.loads-ing the same stream of the fake realtime server (COUNT broadcast frames of about 200
# bytes each, one listener); then the socket with the debug console's frame recorder on, against
# itself with it off.   realtime_compare.sh BUILD [COUNT]
set -euo pipefail
build=$1
count=${2:-200000}
here=$(cd "$(dirname "$0")" && pwd)
server=$here/../../sdk/Tandry/tests/realtime/realtime_server.py
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
coproc SERVER { /usr/bin/python3 "$server" --dir "$folder"; }
read -r ready port <&"${SERVER[0]}"
echo "{\"cmd\": \"script\", \"after_join\": [{\"flood\": $count, \"size\": 115, \"fast\": true}]}" >&"${SERVER[1]}"
read -r _ <&"${SERVER[0]}"
tandry=$("$build/bench/sdk/tandry-realtime-bench" "$port" "$folder/ca.pem" "$count")
python=$(/usr/bin/python3 "$here/realtime_reference.py" "$port" "$folder/ca.pem" "$count")
echo "$tandry"
echo "$python"
awk -v a="$tandry" -v b="$python" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "ratio %.2f (tandry frames per second over python)\n", x[3] / y[3] }'
# Recording on and off, three times each in turn; the ratio of the best of each.
best_off=0; best_on=0
for round in 1 2 3; do
  off=$("$build/bench/sdk/tandry-realtime-bench" "$port" "$folder/ca.pem" "$count")
  on=$("$build/bench/sdk/tandry-realtime-bench" "$port" "$folder/ca.pem" "$count" record)
  echo "off: $off"
  echo "on:  $on"
  best_off=$(awk -v a="$off" -v b="$best_off" 'BEGIN { split(a, x, " "); print (x[3] > b ? x[3] : b) }')
  best_on=$(awk -v a="$on" -v b="$best_on" 'BEGIN { split(a, x, " "); print (x[3] > b ? x[3] : b) }')
done
awk -v a="$best_off" -v b="$best_on" 'BEGIN { printf "ratio %.2f (frame time with the console recording over without)\n", a / b }'
exec {SERVER[1]}>&-
