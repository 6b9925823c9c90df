#!/bin/sh
# The package's changelog, metainfo and manual page announce the version the
# build has (the launcher's --version prints it).
#   sh test-version.sh PACKAGING_DIR VERSION
set -eu
dir=$1
version=$2
failures=0
check() {
  [ "$2" = "$version" ] || { echo "FAIL: the $1 says '$2', the build is $version" >&2; failures=$((failures + 1)); }
}
check changelog "$(sed -n '1s/^stukotei (\([^)]*\)).*/\1/p' "$dir/changelog")"
check metainfo "$(grep -m1 -o '<release version="[^"]*"' "$dir/io.github.stukotei.metainfo.xml" | cut -d'"' -f2)"
check "manual page" "$(sed -n 's/^\.TH .*"stukotei \([^"]*\)".*/\1/p' "$dir/stukotei.1")"
[ "$failures" -eq 0 ] && echo "version $version everywhere"
