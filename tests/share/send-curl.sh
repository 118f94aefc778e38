#!/bin/sh
# `quindle send` on 127.0.0.1 driven by curl: a download resumed with a byte
# range gives the same bytes, a range past the end is answered 416, a wrong
# token, a wrong Host and a POST get the upload server's answers, a file named in
# Latin-1 is shared under its readable name, each download of a whole file is
# reported in the terminal (and no slice of one), and SIGINT or SIGTERM ends the
# share with status 0 and a dead address.
set -eu
. "$(dirname "$0")/../support/process.sh"

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
start_scratch send

# Starts a share of the file and sets pid and url once its address is printed.
start_share() {
    "$quindle" send --bind 127.0.0.1 "$scratch/数据.bin" "$latin1" >"$scratch/terminal" 2>&1 &
    pid=$!
    url=$(first_address "$scratch/terminal") || fail "no download address within 15 seconds"
}

head -c 5000000 /dev/urandom >"$scratch/数据.bin"
# "café.txt" as an old archive from another system names it: one byte, 0xE9, not UTF-8.
latin1="$scratch/$(printf 'caf\351.txt')"
echo "latin-1" >"$latin1"
start_share
case "$url" in http://127.0.0.1:*/*/) ;; *) fail "unexpected address $url" ;; esac
file="${url}files/0/%E6%95%B0%E6%8D%AE.bin"

# A download cut off after its first part, then resumed where it stopped.
curl -sS --max-time 60 -r 0-1999999 -o "$scratch/got" "$file" || fail "first part"
[ "$(wc -c <"$scratch/got")" = 2000000 ] || fail "first part has $(wc -c <"$scratch/got") bytes"
code=$(curl -sS --max-time 60 -C - -o "$scratch/got" -w '%{http_code}' "$file")
[ "$code" = 206 ] || fail "resume answered $code"
cmp "$scratch/数据.bin" "$scratch/got" || fail "resumed bytes differ"

code=$(curl -sS --max-time 60 -r 5000000- -o "$scratch/answer" -w '%{http_code}' "$file")
[ "$code" = 416 ] || fail "range past the end answered $code"

token_url=$(echo "$url" | sed 's#/[0-9a-f]*/$#/00000000000000000000000000000000/#')
code=$(curl -sS --max-time 60 -o "$scratch/answer" -w '%{http_code}' "$token_url")
[ "$code" = 403 ] && [ "$(cat "$scratch/answer")" = '{"message":"接收链接无效或已失效"}' ] ||
    fail "wrong token answered $code $(cat "$scratch/answer")"
code=$(curl -sS --max-time 60 -H 'Host: localhost' -o "$scratch/answer" -w '%{http_code}' "$url")
[ "$code" = 403 ] && [ "$(cat "$scratch/answer")" = '{"message":"来源未获允许"}' ] ||
    fail "wrong Host answered $code $(cat "$scratch/answer")"
code=$(curl -sS --max-time 60 -H 'Expect:' --data-binary x -o "$scratch/answer" -w '%{http_code}' "$url")
[ "$code" = 404 ] && [ "$(cat "$scratch/answer")" = '{"message":"没有此接口"}' ] ||
    fail "POST answered $code $(cat "$scratch/answer")"

curl -sS --max-time 60 -o "$scratch/cafe" "${url}files/1/caf%C3%A9.txt" || fail "the Latin-1 file"
cmp "$latin1" "$scratch/cafe" || fail "the Latin-1 file's bytes differ"

# Neither part of the resumed download is the whole file on one connection: only the Latin-1
# file counts. Downloads are reported in the order they end, so once its line is there, any line
# of the earlier ones would be too.
for _ in $(seq 50); do
    grep -qx '已下载：café.txt' "$scratch/terminal" && break
    sleep 0.1
done
[ "$(grep '^已下载：' "$scratch/terminal")" = '已下载：café.txt' ] ||
    fail "download lines: $(grep '^已下载：' "$scratch/terminal")"

# Ends the share with the signal: status 0 and a dead address.
stop_share() {
    kill -"$1" "$pid"
    await_exit "$pid" || fail "still running 15 seconds after SIG$1"
    pid=
    [ "$exit_status" = 0 ] || fail "exit status $exit_status after SIG$1"
    if curl -sS --max-time 10 -o /dev/null "$url" 2>/dev/null; then
        fail "the address still answers after SIG$1"
    fi
}

stop_share INT
# SIGTERM, as a logout sends it, ends a share the same way.
start_share
curl -sS --max-time 10 -o /dev/null "$url" || fail "the second share does not answer"
stop_share TERM
echo "ok"
