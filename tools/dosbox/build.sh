#!/usr/bin/env bash
# Builds DOSBox with the VIDI board on its ports: build-dosbox/dosbox-vidi.
#
#   tools/dosbox/build.sh BRIDGE_LIBRARY [OUT_DIR]
#
# DOSBox 0.74-3 comes from Debian's source package (bookworm), through apt with
# a private list of source indexes, so the machine's apt setup is not touched.
# Its tarball and the package's .dsc are checked against SHA256SUMS, the build
# dependencies named in the .dsc are installed, vidi-board.patch is applied, and
# DOSBox is built outside its source tree. Nothing of DOSBox is kept in this
# repository. A second run rebuilds only what changed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bridge=$(realpath "${1:?usage: build.sh BRIDGE_LIBRARY [OUT_DIR]}")
out=$(realpath -m "${2:-build-dosbox}")
version=0.74-3
debian_version=0.74-3-4
tarball=dosbox_$version.orig.tar.gz
dsc=dosbox_$debian_version.dsc
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

mkdir -p "$out/download" "$out/apt/lists/partial" "$out/apt/sources"

verified() { (cd "$out/download" && sha256sum --quiet -c "$here/SHA256SUMS" >/dev/null 2>&1); }

# 1. The source: Debian's orig tarball and .dsc, fetched once.
if ! verified; then
  echo "dosbox: fetching the source package dosbox $debian_version from Debian"
  cat > "$out/apt/sources/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$out/apt/sources"
               -o Dir::State::Lists="$out/apt/lists")
  apt-get -qq "${apt_private[@]}" update
  # The Debian patch tarball is not needed (and not always on the mirror):
  # what matters is that the .dsc and the orig tarball arrive and check out.
  (cd "$out/download" && apt-get -qq "${apt_private[@]}" source --download-only "dosbox=$debian_version" \
     >/dev/null 2>&1 || true)
  if ! verified; then
    echo "dosbox: the downloaded source does not match tools/dosbox/SHA256SUMS:" >&2
    (cd "$out/download" && sha256sum -c "$here/SHA256SUMS") >&2 || true
    exit 1
  fi
fi

# 2. The build dependencies the .dsc names (debhelper is Debian's packaging
#    only), the autotools that remake the patched Makefile.am, and patch.
deps=$(sed -n 's/^Build-Depends: //p' "$out/download/$dsc" | tr ',' '\n' | sed 's/(.*)//; s/ //g' |
       grep -v '^debhelper' | grep -v '^$')
missing=()
for p in $deps autoconf automake patch make g++; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "dosbox: installing build dependencies: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# 3. The patched source tree, made afresh when the tarball or the patch changed.
stamp=$(cat "$here/SHA256SUMS" "$here/vidi-board.patch" | sha256sum | cut -c1-16)
if [ "$(cat "$out/source.stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "dosbox: unpacking and patching"
  rm -rf "$out/source" "$out/obj" "$out/source.stamp"
  mkdir -p "$out/source"
  tar -xzf "$out/download/$tarball" -C "$out/source" --strip-components=1
  (cd "$out/source" && patch -p1 -s < "$here/vidi-board.patch" && ./autogen.sh >/dev/null 2>&1)
  echo "$stamp" > "$out/source.stamp"
fi

# 4. The bridge beside the program.
cp -u "$bridge" "$out/"
library=$(basename "$bridge")

# 5. Configure and build out of the source tree.
if [ ! -f "$out/obj/Makefile" ]; then
  echo "dosbox: configuring"
  mkdir -p "$out/obj"
  (cd "$out/obj" && ../source/configure --quiet --disable-debug \
     CPPFLAGS="-I$here/../../machine/bridge" LDFLAGS="-L$out -Wl,-rpath,$out" \
     LIBS="-l:$library" CXXFLAGS="-O2 -w" >/dev/null)
fi
# The program finds the bridge beside itself (the build tree) or in ../lib (an
# installed copy), wherever either lies: a run path relative to the program.
link_flags="-L$out -Wl,-rpath,'\$\$ORIGIN:\$\$ORIGIN/../lib'"
if [ "$(cat "$out/link.stamp" 2>/dev/null)" != "$link_flags" ]; then
  rm -f "$out/obj/src/dosbox"
  echo "$link_flags" > "$out/link.stamp"
fi
echo "dosbox: building"
make -C "$out/obj" -s -j"$(nproc)" ARFLAGS=cr LDFLAGS="$link_flags" >/dev/null
cp "$out/obj/src/dosbox" "$out/dosbox-vidi"
echo "dosbox: $out/dosbox-vidi"
