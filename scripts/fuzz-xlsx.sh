#!/usr/bin/env bash
# Fuzzes the workbook reader with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a bounded time. Not part of the normal build
# or of CI.
#   scripts/fuzz-xlsx.sh [seconds]      (default 600)
# Work folder: $ZZ_FUZZ_DIR (default build-fuzz beside the sources); crashes are
# written there as crash-* files.
set -euo pipefail

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${ZZ_FUZZ_DIR:-$root/build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: installing clang" >&2
  apt-get update -qq && apt-get install -y -qq clang libclang-rt-dev >/dev/null
fi

mkdir -p "$work/corpus" "$work/seeds"
cd "$work"

# shellcheck disable=SC2046
clang++ -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src/common/core" $(pkg-config --cflags Qt6Core minizip) \
  "$root/fuzz/xlsx_reader_fuzz.cpp" "$root/src/common/core/XlsxReader.cpp" \
  $(pkg-config --libs Qt6Core minizip) -o xlsx_reader_fuzz

# Seeds: small workbooks with shared and inline strings, numbers, two sheets.
python3 - "$work/seeds" <<'PY'
import sys, zipfile, os
out = sys.argv[1]
ns = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
pkg = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
       f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
wb = (f'<workbook {ns}><sheets><sheet name="A" sheetId="1" r:id="rId1"/>'
      '<sheet name="B" sheetId="2" r:id="rId2"/></sheets></workbook>')
wbrels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
          f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/>'
          f'<Relationship Id="rId2" Type="{rel}/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
          f'<Relationship Id="rId3" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
sst = f'<sst {ns}><si><t>name</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si></sst>'
s1 = (f'<worksheet {ns}><dimension ref="A1:C3"/><sheetData>'
      '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
      '<row r="2"><c r="A2"><v>1.5E3</v></c><c r="C2" t="inlineStr"><is><t>x_x0041_</t></is></c></row>'
      '<row r="3"><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="str"><f>1</f><v>s</v></c></row>'
      '</sheetData></worksheet>')
s2 = f'<worksheet {ns}><sheetData><row><c><v>0012</v></c></row></sheetData></worksheet>'
for i, method in enumerate((zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED)):
    with zipfile.ZipFile(os.path.join(out, f'seed{i}.xlsx'), 'w', method) as z:
        z.writestr('_rels/.rels', pkg)
        z.writestr('xl/workbook.xml', wb)
        z.writestr('xl/_rels/workbook.xml.rels', wbrels)
        z.writestr('xl/sharedStrings.xml', sst)
        z.writestr('xl/worksheets/sheet1.xml', s1)
        z.writestr('xl/worksheets/sheet2.xml', s2)
PY

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
./xlsx_reader_fuzz -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=20 \
  -print_final_stats=1 corpus seeds
