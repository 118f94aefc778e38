#!/bin/sh
# `quindle send --text -` on 127.0.0.1 driven by curl: the text read from standard
# input (once, though named twice) is served as plain text with its exact bytes,
# and a text that is empty, not UTF-8 or longer than 64 KiB is refused with a line
# that says why and a non-zero status, before any share starts.
set -eu
. "$(dirname "$0")/../support/process.sh"

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
start_scratch send-text

# Chinese, an emoji, CRLF, an escape sequence, markup and no final newline.
printf '第一行 😀\r\n\033[31m<script>alert(1)</script>\033[0m\n\tend' >"$scratch/text"
"$quindle" send --bind 127.0.0.1 --text - --text - <"$scratch/text" >"$scratch/terminal" 2>&1 &
pid=$!
url=$(first_address "$scratch/terminal") || fail "no download address within 15 seconds"

curl -sS --max-time 30 -D "$scratch/head" -o "$scratch/got" "${url}files/0/%E6%96%87%E5%AD%971.txt" ||
    fail "the text"
cmp "$scratch/text" "$scratch/got" || fail "the text's bytes differ"
tr -d '\r' <"$scratch/head" | grep -qix 'Content-Type: text/plain; charset=utf-8' || fail "head: $(cat "$scratch/head")"
code=$(curl -sS --max-time 30 -o /dev/null -w '%{http_code}' "${url}files/1/%E6%96%87%E5%AD%972.txt")
[ "$code" = 404 ] || fail "a second item from the same input answered $code"

kill -INT "$pid"
await_exit "$pid" || fail "still running 15 seconds after SIGINT"
pid=
[ "$exit_status" = 0 ] || fail "exit status $exit_status after SIGINT"

# Each refusal: status 1 and its line, and no address printed.
refused() {
    label=$1
    line=$2
    shift 2
    status=0
    "$quindle" send --bind 127.0.0.1 "$@" >"$scratch/terminal" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "$label: exit status $status"
    grep -qx "$line" "$scratch/terminal" || fail "$label: no line '$line'"
    if grep -q '^http://' "$scratch/terminal"; then fail "$label: a share started"; fi
}
refused "empty input" '文字为空，没有可发送的内容。' --text - </dev/null
refused "blank argument" '文字为空，没有可发送的内容。' --text ' ' </dev/null
refused "not UTF-8" '文字不是有效的 UTF-8，无法发送。' --text "$(printf 'caf\351')" </dev/null
head -c 65537 /dev/zero | tr '\0' 'x' >"$scratch/long"
refused "too long" '文字超过 64 KB，请存为文件后发送。' --text - <"$scratch/long"
echo "ok"
