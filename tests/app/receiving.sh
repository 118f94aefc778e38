# Sourced, POSIX sh, by the X screen tests that receive in the real window: needs $py and $here.

# start_receiving WINDOW TAB START LAN: clicks the receive tab (at TAB, "X Y") and the receiver's
# button (at START), then prints the upload address read from the window's QR code, as a phone
# reads it, once it names LAN; prints nothing when none came.
start_receiving() {
    "$py" "$here/xdrive.py" click "$1" $2
    sleep 0.5
    "$py" "$here/xdrive.py" click "$1" $3
    for _ in $(seq 50); do
        "$py" "$here/xdrive.py" png "$1" "$scratch/window.png"
        found=$(zbarimg --raw -q --nodbus -Sdisable -Sqrcode.enable "$scratch/window.png" 2>/dev/null || true)
        case $found in http://$4:*)
            echo "$found"
            return 0
            ;;
        esac
        sleep 0.2
    done
}
