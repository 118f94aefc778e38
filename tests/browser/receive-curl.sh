#!/bin/sh
# `quindle receive` on 127.0.0.1 driven by curl: a plain upload is stored byte
# for byte and stamped; one that asks for "Expect: 100-continue" is refused and
# leaves nothing behind; the command printed under the address uploads 5 MiB;
# SIGINT ends the command with status 0.
set -eu
. "$(dirname "$0")/../support/process.sh"

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
start_scratch curl
folder="$scratch/received"

mkdir "$folder"
"$quindle" receive --bind 127.0.0.1 --dir "$folder" >"$scratch/terminal" 2>&1 &
pid=$!

url=$(first_address "$scratch/terminal") || fail "no upload address within 15 seconds"
case "$url" in http://127.0.0.1:*/*/) ;; *) fail "unexpected address $url" ;; esac

head -c 3000000 /dev/urandom >"$scratch/source"

# A plain upload: the empty Expect header keeps curl from asking for 100-continue.
code=$(curl -sS --max-time 60 -H 'Expect:' --data-binary @"$scratch/source" \
    -o "$scratch/answer" -w '%{http_code}' "${url}upload?name=curl%20%E6%95%B0%E6%8D%AE.bin")
[ "$code" = 201 ] || fail "plain upload answered $code: $(cat "$scratch/answer")"
[ "$(cat "$scratch/answer")" = '{"message":"已保存：curl 数据.bin"}' ] || fail "answer $(cat "$scratch/answer")"
cmp "$scratch/source" "$folder/curl 数据.bin" || fail "stored bytes differ"
stamp=$(getfattr --absolute-names --only-values -n user.com.apple.quarantine "$folder/curl 数据.bin")
echo "$stamp" | grep -Eqx '0083;[1-9a-f][0-9a-f]*;Quindle;' || fail "quarantine stamp $stamp"

# The same upload asking to continue first.
code=$(curl -sS --max-time 60 -H 'Expect: 100-continue' --data-binary @"$scratch/source" \
    -o "$scratch/answer" -w '%{http_code}' "${url}upload?name=second.bin")
[ "$code" = 400 ] || fail "Expect upload answered $code: $(cat "$scratch/answer")"
[ "$(cat "$scratch/answer")" = '{"message":"不支持此传输方式"}' ] || fail "answer $(cat "$scratch/answer")"
[ "$(ls -A "$folder")" = "curl 数据.bin" ] || fail "folder holds: $(ls -A "$folder")"

grep -qx '已收到：curl 数据.bin' "$scratch/terminal" || fail "no saved line in the terminal"

# The command the receiver prints under its address works as printed, for a file well over the
# 1 MiB past which curl would ask to continue first.
command=$(sed -n 's/^用 curl 上传：//p' "$scratch/terminal")
[ "$command" = "curl -H 'Expect:' -T FILE -X POST '${url}upload?name=FILE'" ] || fail "printed command: $command"
head -c 5242880 /dev/urandom >"$scratch/five.bin"
code=$(cd "$scratch" && eval "$(echo "$command" | sed 's/FILE/five.bin/g') -sS --max-time 60 -o answer -w '%{http_code}'")
[ "$code" = 201 ] || fail "the printed command answered $code: $(cat "$scratch/answer")"
cmp "$scratch/five.bin" "$folder/five.bin" || fail "the printed command stored other bytes"

kill -INT "$pid"
await_exit "$pid" || fail "still running 15 seconds after SIGINT"
pid=
[ "$exit_status" = 0 ] || fail "exit status $exit_status after SIGINT"
[ "$(tail -n1 "$scratch/terminal")" = '接收已关闭，原二维码已失效' ] || fail "last line $(tail -n1 "$scratch/terminal")"
echo "ok"
