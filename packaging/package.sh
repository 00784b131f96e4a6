#!/usr/bin/env bash
# packaging/package.sh DIST VERSION
# Makes the release packages in DIST from what the builds installed there ("ZarvoLimiter
# x64.vst3", ZarvoLimiter.vst3, the CLAP modules "ZarvoLimiter x64.clap" and ZarvoLimiter.clap,
# ZarvoLimiter.lv2 and zarvo-render):
#   ZarvoLimiter-VERSION-win64-setup.exe    the Windows installer (packaging/make-installer.sh)
#   ZarvoLimiter-VERSION-win64.zip          the Windows bundle folder and INSTALL.txt
#   ZarvoLimiter-VERSION-linux-x86_64.tar.gz  one folder of that name: the Linux VST3 bundle, CLAP
#                                           module and LV2 bundle, zarvo-render and INSTALL.txt
#   SHA256SUMS                              the three packages' checksums and the CLAP modules'
set -euo pipefail

die() {
  echo "package: $*" >&2
  exit 1
}

(($# == 2)) || die "usage: package.sh DIST VERSION"
dist=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "$0")" && pwd)
win_bundle="ZarvoLimiter x64.vst3"
linux_bundle="ZarvoLimiter.vst3"
win_clap="ZarvoLimiter x64.clap"
linux_clap="ZarvoLimiter.clap"
lv2_bundle="ZarvoLimiter.lv2"
for needed in "$win_bundle" "$linux_bundle" "$win_clap" "$linux_clap" "$lv2_bundle" zarvo-render; do
  [ -e "$dist/$needed" ] || die "$dist/$needed is missing"
done

setup="ZarvoLimiter-$version-win64-setup.exe"
zip="ZarvoLimiter-$version-win64.zip"
linux="ZarvoLimiter-$version-linux-x86_64"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The install notes with the version filled in; the Windows one with Windows line ends.
note() { sed "s/@VERSION@/$version/g" "$here/$1"; }

"$here/make-installer.sh" "$dist/$win_bundle" "$version" "$dist/$setup" "$dist/$win_clap"

mkdir "$work/win64"
cp -r "$dist/$win_bundle" "$dist/$win_clap" "$work/win64/"
note INSTALL-win64.txt | sed 's/$/\r/' >"$work/win64/INSTALL.txt"
rm -f "$dist/$zip"
(cd "$work/win64" && find . -type f -printf '%P\n' | LC_ALL=C sort | zip -q -X -D "$dist/$zip" -@)

mkdir -p "$work/$linux"
cp -r "$dist/$linux_bundle" "$dist/$linux_clap" "$dist/$lv2_bundle" "$dist/zarvo-render" "$work/$linux/"
note INSTALL-linux.txt >"$work/$linux/INSTALL.txt"
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner -czf "$dist/$linux.tar.gz" "$linux"

(cd "$dist" && sha256sum "$setup" "$zip" "$linux.tar.gz" "$win_clap" "$linux_clap" >SHA256SUMS)
