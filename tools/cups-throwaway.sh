# Sourced by tools/test.sh: starts a throwaway CUPS scheduler on a socket of its own with one PDF
# queue (cups-pdf), for the tests that print to a real queue; stops it and removes its files when the
# calling script exits (with whatever the caller's exit trap did before), and exports CUPS_SERVER,
# NVKD_TEST_PRINTER (the queue) and NVKD_TEST_PRINTER_OUT (where the queue's PDFs land).
# The scheduler and cups-pdf run as root (through sudo when not root).
as_cups_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
cupsdir=$(mktemp -d /tmp/nvkd-cups.XXXXXX)
chmod 755 "$cupsdir"
mkdir -p "$cupsdir/spool" "$cupsdir/cache" "$cupsdir/state" "$cupsdir/log" "$cupsdir/out"
chmod 1777 "$cupsdir/out"
cupsqueue="nvkd-test-${cupsdir##*.}"
cat > "$cupsdir/cupsd.conf" <<CONF
Listen $cupsdir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$cupsdir/cups-files.conf" <<CONF
ServerRoot $cupsdir
RequestRoot $cupsdir/spool
CacheDir $cupsdir/cache
StateDir $cupsdir/state
TempDir $cupsdir/spool
ErrorLog $cupsdir/log/error_log
AccessLog $cupsdir/log/access_log
PageLog $cupsdir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
CONF
# cups-pdf reads the settings named in its device (cups-pdf:/name) from /etc/cups: this queue's
# PDFs go to the folder above.
echo "Out $cupsdir/out" | as_cups_root tee "/etc/cups/cups-pdf-$cupsqueue.conf" >/dev/null
if [ "$(id -u)" -eq 0 ]; then
  /usr/sbin/cupsd -f -c "$cupsdir/cupsd.conf" -s "$cupsdir/cups-files.conf" &
else
  sudo /usr/sbin/cupsd -f -c "$cupsdir/cupsd.conf" -s "$cupsdir/cups-files.conf" &
fi
cupspid=$!
stop_cups() {
  as_cups_root kill "$cupspid" 2>/dev/null || true
  wait "$cupspid" 2>/dev/null || true
  as_cups_root rm -rf "$cupsdir" "/etc/cups/cups-pdf-$cupsqueue.conf" "/var/log/cups/cups-pdf-${cupsqueue}_log"
}
cupsprior=$(trap -p EXIT)
cupsprior=${cupsprior#trap -- \'}
cupsprior=${cupsprior%\' EXIT}
trap "stop_cups; $cupsprior" EXIT
for _ in $(seq 50); do [ -S "$cupsdir/cups.sock" ] && break; sleep 0.1; done
[ -S "$cupsdir/cups.sock" ] || { cat "$cupsdir/log/error_log" >&2 2>/dev/null; echo "CUPS did not start" >&2; exit 1; }
export CUPS_SERVER="$cupsdir/cups.sock"
as_cups_root env CUPS_SERVER="$CUPS_SERVER" lpadmin -p "$cupsqueue" -v "cups-pdf:/$cupsqueue" -E \
  -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>&1 | grep -v 'drivers are deprecated' >&2 || true
lpstat -p "$cupsqueue" >/dev/null || { echo "the CUPS PDF queue was not set up" >&2; exit 1; }
export NVKD_TEST_PRINTER="$cupsqueue" NVKD_TEST_PRINTER_OUT="$cupsdir/out"
