#!/usr/bin/env bash
# Checks a Quindle .deb as a user would meet it: what dpkg says it holds, the desktop entry
# and AppStream metadata as validators see them, lintian's verdict, and the unpacked binary
# run for real (help, version, an upload over loopback, the window loading offscreen).
# Usage: check-deb.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "${1:?usage: check-deb.sh PACKAGE.deb}")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quindle-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What dpkg reads from the package.
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quindle ] || fail "package name $(field Package)"
version=$(field Version)
[ "$(basename "$deb")" = "quindle_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"
depends=$(field Depends)
# Both kinds of dependency: one found from the links, the ones no link reveals.
for needed in libqt6core6 libqt6quick6 libqrencode4 qml6-module-qtquick-controls qml6-module-qtquick-layouts \
    qml6-module-qtquick-shapes qt6-translations-l10n fonts-noto-cjk; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
expected=(
    ./usr/bin/quindle
    ./usr/share/applications/quindle.desktop
    ./usr/share/icons/hicolor/scalable/apps/quindle.svg
    ./usr/share/metainfo/app.quindle.Quindle.metainfo.xml
    ./usr/share/man/man1/quindle.1.gz
    ./usr/share/man/zh_CN/man1/quindle.1.gz
    ./usr/share/man/zh_TW/man1/quindle.1.gz
    ./usr/share/doc/quindle/copyright
    ./usr/share/doc/quindle/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quindle.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "package lacks $path"
done
if grep -Ev '^\./($|usr/)' <<<"$contents"; then fail "files outside /usr"; fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for size in 16 22 24 32 48 64 128 256 512; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/quindle.png" | grep -q "PNG image data, $size x $size," ||
        fail "icon ${size}x${size} is not a $size-pixel PNG"
done

# The metadata as desktops and software centres read it.
desktop="$root/usr/share/applications/quindle.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
metainfo="$root/usr/share/metainfo/app.quindle.Quindle.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The tree as a whole: the metainfo's launchable names the desktop entry that is installed.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
grep -qxF 'MimeType=application/octet-stream;' "$desktop" || fail "desktop entry opens no files"
grep -qx 'Categories=Network;FileTransfer;.*' "$desktop" || fail "desktop entry categories"
# Every text a desktop shows of the entry, and every one a software centre shows of the metadata,
# in both Chinese scripts beside English.
for key in Name GenericName Comment Keywords; do
    for language in zh_CN zh_TW; do
        grep -q "^$key\[$language\]=." "$desktop" || fail "desktop entry lacks $key[$language]"
    done
done
for element in summary p li caption; do
    english=$(grep -c "<$element>" "$metainfo" || true)
    for language in zh-CN zh-TW; do
        translated=$(grep -c "<$element xml:lang=\"$language\">" "$metainfo" || true)
        [ "$translated" = "$english" ] || fail "metainfo has $translated <$element> in $language for $english in English"
    done
done

# The manual page renders without a warning and covers the window and both commands.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/quindle.1.gz" 2>"$scratch/man.err")
[ ! -s "$scratch/man.err" ] || fail "man warns: $(cat "$scratch/man.err")"
for word in "quindle receive" "quindle send" "--dir" "--bind" "--help" "Quindle $version"; do
    grep -qF -- "$word" <<<"$manual" || fail "manual page lacks $word"
done
# The Chinese ones the same, each in its own script: a character only the other script writes
# shows a page that was not converted, or converted back.
for language in zh_CN zh_TW; do
    page="$root/usr/share/man/$language/man1/quindle.1.gz"
    manual=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err")
    [ ! -s "$scratch/man.err" ] || fail "man warns on the $language page: $(cat "$scratch/man.err")"
    case $language in
    zh_CN) words=(名称 文件夹 二维码) other='這|為|與|個|時|發|設|網|檔|載|傳|務|開|關|從|對|會|還|擇|項|選|夾' ;;
    zh_TW) words=(名稱 資料夾 伺服器 網路) other='这|为|与|个|时|发|设|网|档|载|传|务|开|关|从|对|会|还|择|项|选|夹' ;;
    esac
    for word in "quindle receive" "quindle send" "--dir" "--bind" "--help" "Quindle $version" "${words[@]}"; do
        grep -qF -- "$word" <<<"$manual" || fail "$language manual page lacks $word"
    done
    if grep -nE "$other" <<<"$manual" >&2; then fail "the $language manual page has the other script's characters"; fi
done

lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
    { cat "$scratch/lintian" >&2; fail "lintian reports errors"; }
sed 's/^/lintian: /' "$scratch/lintian"

# The desktop entry starts the packaged binary, passing the files it is opened with.
exec_line=$(grep -m1 '^Exec=' "$desktop")
[ "$exec_line" = 'Exec=quindle %U' ] || fail "desktop entry $exec_line"
program=$(PATH="$root/usr/bin:/usr/bin:/bin" command -v "$(cut -d' ' -f1 <<<"${exec_line#Exec=}")")
[ "$program" = "$root/usr/bin/quindle" ] || fail "Exec resolves to $program"
[ -x "$program" ] || fail "$program is not executable"

# The help in the language of the locale it runs in: the program's own texts, and Qt's headings
# from the catalogue the package depends on.
in_locale() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" "${@:2}"
}
help=$(in_locale en_US.UTF-8 "$program" --help)
for line in "Usage: $program [options] [FILE…]" "  receive  Receives files from phone browsers without a window." \
    "  send     Offers files to a phone's browser without a window."; do
    grep -qxF -- "$line" <<<"$help" || fail "--help lacks '$line': $help"
done
help=$(in_locale zh_TW.UTF-8 "$program" --help)
for line in "用法：$program [選項] [FILE…]" "選項：" "  receive  不開視窗，接收手機瀏覽器傳來的檔案。"; do
    grep -qxF -- "$line" <<<"$help" || fail "Traditional --help lacks '$line': $help"
done
for command in "receive --dir" "send --bind"; do
    help=$(in_locale en_US.UTF-8 "$program" ${command% *} --help)
    grep -qF -- "${command#* }" <<<"$help" || fail "$command --help lacks ${command#* }: $help"
done
[ "$("$program" --version)" = "quindle $version" ] || fail "--version says $("$program" --version)"

# An upload over loopback into the unpacked binary's terminal receiver, which reads its lines
# in Simplified Chinese.
LANGUAGE=zh_CN QUINDLE_BINARY="$program" sh "$here/../browser/receive-curl.sh" || fail "terminal receiver from the package"

# The window loads every QML module it imports (a missing one ends the program at once with
# status 1), keeps running, and ends with status 0 on SIGTERM.
mkdir -m 700 "$scratch/runtime"
started=$SECONDS
status=0
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch" \
    timeout --preserve-status --kill-after=10 --signal=TERM 5 "$program" >"$scratch/window" 2>&1 || status=$?
[ "$status" = 0 ] || { cat "$scratch/window" >&2; fail "window exit status $status"; }
[ $((SECONDS - started)) -ge 5 ] || { cat "$scratch/window" >&2; fail "the window ended by itself"; }
if grep -E 'is not installed|failed to load component' "$scratch/window"; then fail "the window reports QML errors"; fi
echo "ok: $(basename "$deb")"
