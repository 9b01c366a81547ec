#!/usr/bin/env bash
# job_hashes.sh BIN OUT: the sha256 of every job that the built xpsrip in BIN
# writes for the sample document, the page-road pages, the mixed pages of the
# print comparison (where the tree has them) and the xpsrip print tests, one
# line each ("input#turn[.variant] arguments -> job-hash"), sorted, into OUT.
# Every document that prints is printed again through both filters with each
# of two tickets (2 bits a pixel; grey pages). Two trees print the same bytes
# when their files are equal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?job_hashes.sh BIN OUT}" && pwd)
out=$(realpath -m "${2:?job_hashes.sh BIN OUT}")
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/jobs.txt
: > "$log"

ticket() {
  echo '<?xml version="1.0" encoding="UTF-8"?><psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework" xmlns:psk="http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:ns0000="http://schemas.zep.example/2007/printing/private" version="1">'"$1"'</psf:PrintTicket>'
}
ticket '<psf:Feature name="ns0000:PageResolution"><psf:Option name="ns0000:R600"><psf:ScoredProperty name="ns0000:ResolutionX"><psf:Value xsi:type="xsd:integer">600</psf:Value></psf:ScoredProperty><psf:ScoredProperty name="ns0000:ResolutionY"><psf:Value xsi:type="xsd:integer">600</psf:Value></psf:ScoredProperty><psf:ScoredProperty name="ns0000:Level"><psf:Value xsi:type="xsd:integer">4</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>' > "$work/2bit.xml"
ticket '<psf:Feature name="psk:PageOutputColor"><psf:Option name="psk:Grayscale"/></psf:Feature>' > "$work/grey.xml"

# A folder that looks like BIN but whose xpsrip records what it prints.
mkdir "$work/bin"
for f in "$bin"/*; do ln -s "$f" "$work/bin/$(basename "$f")"; done
rm "$work/bin/xpsrip"
cat > "$work/bin/xpsrip" <<EOF
#!/usr/bin/env bash
all=("\$@") out= input= key=()
while [ \$# -gt 0 ]; do
  case "\$1" in
    -o) out=\$2; shift 2 ;;
    --ticket) key+=("ticket:\$(sha256sum < "\$2" | cut -c1-16)"); shift 2 ;;
    --printer|--filter) key+=("\$1" "\$(basename "\$2")"); shift 2 ;;
    -*) key+=("\$1"); shift ;;
    *) input=\$1; shift ;;
  esac
done
"$bin/xpsrip" "\${all[@]}"
rc=\$?
if [ -n "\$input" ] && [ -f "\$input" ]; then
  hash() { if [ -f "\$1" ]; then sha256sum < "\$1" | cut -c1-64; else echo none; fi; }
  # Test packages carry the time they were written: named by file and turn.
  name=\$(basename "\$input")
  turn=\$(grep -c "^\$name#[0-9]* " "$log" || true)
  echo "\$name#\$turn \${key[*]} rc=\$rc -> \$(hash "\$out")" >> "$log"
  if [ \$rc -eq 0 ]; then
    for f in pcl strata; do
      for t in "" 2bit grey; do
        rm -f "$work/variant"
        "$bin/xpsrip" --printer "$root/samples/printer-\$f" --filter \$f \${t:+--ticket "$work/\$t.xml"} "\$input" \\
          -o "$work/variant" > /dev/null 2>&1
        echo "\$name#\$turn.\$f\${t:+.\$t} rc=\$? -> \$(hash "$work/variant")" >> "$log"
      done
    done
  fi
fi
exit \$rc
EOF
chmod +x "$work/bin/xpsrip"

# The sample and the page-road pages.
pages=$bin/../page-road-pages  # kept: the photos take a while to make
python3 bench/page_road_pages.py "$pages" > /dev/null
# The mixed pages of the print comparison, where the tree has their script.
mixed=()
if [ -f testdata/pages/make_pages.py ]; then
  corpus=$bin/../mixed-pages
  [ -f "$corpus/pages.txt" ] || /usr/bin/python3 testdata/pages/make_pages.py "$corpus" > /dev/null
  for f in "$corpus"/*.xps; do case "$f" in *.ref.xps) ;; *) mixed+=("$f") ;; esac; done
fi
for xps in samples/sample.xps "$pages"/*.xps "${mixed[@]}"; do
  ZE_MACHINE_ROOT="$work/root" "$work/bin/xpsrip" "$xps" -o "$work/job" > /dev/null 2>&1 || true
done

# The print tests, through the recording xpsrip (a signal sent to the wrapper
# would not reach the real one).
if [ -x "$bin/xpsrip_tests" ]; then
  ZE_BUILD_BIN="$work/bin" ZE_SOURCE_DIR="$root" "$bin/xpsrip_tests" --gtest_filter=-*Signal* > "$work/tests.txt" 2>&1 ||
    { tail -30 "$work/tests.txt"; echo "job_hashes.sh: the xpsrip tests failed"; }
fi
sort "$log" > "$out"
echo "job_hashes.sh: $(wc -l < "$out") jobs -> $out"
