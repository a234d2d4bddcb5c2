#!/usr/bin/env bash
# Checks a built .deb: its control fields and the files a working install needs.
#   bash scripts/check-package.sh zuzuduzar_<version>_amd64.deb
set -euo pipefail
deb="$1"
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
fail=0

depends=$(dpkg-deb --field "$deb" Depends)
for dep in libqt6widgets6 libqt6sql6-psql libpq5 postgresql-15 libxlsxwriter libminizip1 libsodium23 fonts-noto-core; do
  if ! grep -q "$dep" <<<"$depends"; then
    echo "check-package: Depends lacks $dep" >&2
    fail=1
  fi
done

for path in ./usr/bin/zuzuduzar \
  ./usr/bin/zuzuduzar-sms-sender \
  ./usr/bin/zuzuduzar-callerid-recorder \
  ./usr/share/man/man1/zuzuduzar-sms-sender.1.gz \
  ./usr/share/man/man1/zuzuduzar-callerid-recorder.1.gz \
  ./usr/share/applications/zuzuduzar.desktop \
  ./usr/share/icons/hicolor/scalable/apps/zuzuduzar.svg \
  ./usr/share/man/man1/zuzuduzar.1.gz \
  ./usr/share/doc/zuzuduzar/copyright \
  ./usr/share/doc/zuzuduzar/changelog.gz \
  ./usr/share/zuzuduzar/db/migrations/001_schema.sql \
  ./usr/share/zuzuduzar/share/config/Set_Contact.ini; do
  if ! grep -qx "$path" <<<"$contents"; then
    echo "check-package: the package lacks $path" >&2
    fail=1
  fi
done

# Every migration and every shipped template of the source tree is in the package.
here=$(cd "$(dirname "$0")/.." && pwd)
while IFS= read -r file; do
  if ! grep -qx "./usr/share/zuzuduzar/$file" <<<"$contents"; then
    echo "check-package: the package lacks /usr/share/zuzuduzar/$file" >&2
    fail=1
  fi
done < <(cd "$here" && find db/migrations templates share/config -type f | sort)

if ! grep -q "postinst" <<<"$info"; then
  echo "check-package: no post-install script" >&2
  fail=1
fi
if ((fail)); then
  exit 1
fi
echo "check-package: $(basename "$deb") has its control fields and files"
