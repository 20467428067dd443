# Shared by the README's commands: packages, builds and Wine prefixes.
# Sourced, not run. Everything lands under build/ in the repo.

TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$TOP/build"
export WINEDEBUG=-all
# No Mono or Gecko install dialogs in throwaway prefixes.
export WINEDLLOVERRIDES="mscoree,mshtml="

PACKAGES=(cmake ninja-build g++ mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          wine wine64 wine32:i386 xvfb xauth googletest libgtest-dev libbenchmark-dev
          fonts-wqy-microhei imagemagick x11-utils zip unzip xdotool python3
          clang libclang-rt-14-dev llvm)

log() { printf '== %s\n' "$*" >&2; }

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# configure_build NAME [cmake args...]: build/NAME with Ninja, configured once.
configure_build() {
  local name=$1; shift
  if [ ! -f "$BUILD/$name/build.ninja" ]; then
    cmake -S "$TOP" -B "$BUILD/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >&2 || return 1
  fi
}

build_native() { configure_build native && ninja -C "$BUILD/native" "$@" >&2; }
# The native build once more under clang with AddressSanitizer and UndefinedBehaviorSanitizer:
# any report ends the program, so a fault cannot pass as a green test. -O1 and no NDEBUG keep
# the asserts and readable stacks.
SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-unknown-warning-option"
build_asan() {
  configure_build asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_C_FLAGS="$SANITIZE_FLAGS" -DCMAKE_CXX_FLAGS="$SANITIZE_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE_FLAGS" &&
    ninja -C "$BUILD/asan" -j2 "${@:-tarnwick_tests}" >&2
}
# How the sanitized programs run: leaks are faults too, and every report prints its stack.
SANITIZE_ENV=(ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
              UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# The fuzz targets (fuzz/): the whole tree under libFuzzer's coverage and both sanitizers, -O2
# for speed with the asserts kept.
FUZZ_TARGETS=(reg_file ad_answer profile_text text form_definition ignore_list)
build_fuzz() {
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-unknown-warning-option"
  configure_build fuzz -DTARNWICK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" &&
    ninja -C "$BUILD/fuzz" -j2 fuzz_all >&2
}

# run_fuzz_target NAME SECONDS: fuzzes one target from its seeds (fuzz/corpus/NAME) and what
# earlier runs found (build/fuzz/corpus/NAME), with its dictionary. A crash, leak, time-out or
# running out of memory fails it and leaves the input in build/fuzz/crashes/NAME-*. The log is
# build/fuzz/logs/NAME.log; prints one line of figures.
run_fuzz_target() {
  local name=$1 seconds=$2
  local dir="$BUILD/fuzz"
  mkdir -p "$dir/corpus/$name" "$dir/crashes" "$dir/logs"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$dir/crashes/$name-")
  [ -f "$TOP/fuzz/dict/$name.dict" ] && args+=(-dict="$TOP/fuzz/dict/$name.dict")
  # The advertisement's body may be as long as the HTTP client lets through, plus the byte
  # that chooses how the answer arrives.
  [ "$name" = ad_answer ] && args+=(-max_len=65537)
  local log="$dir/logs/$name.log" rc
  "$dir/fuzz/fuzz_$name" "${args[@]}" "$dir/corpus/$name" "$TOP/fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  local last execs cov ft corp
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(printf '%s\n' "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(printf '%s\n' "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corp=$(printf '%s\n' "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
  local verdict=ok
  if [ "$rc" -ne 0 ]; then
    verdict="FAILED (exit $rc): $(ls -t "$dir/crashes/$name-"* 2>/dev/null | head -1)"
    grep -E 'ERROR: |SUMMARY: |property broken|runtime error' "$log" | head -5 >&2
  fi
  printf '%s: %s s, %s exec/s, cov %s, ft %s, corpus %s, %s\n' "$name" "$seconds" "${execs:-?}" \
    "${cov:-?}" "${ft:-?}" "${corp:-?}" "$verdict"
  return "$rc"
}

build_w64() {
  configure_build w64 -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/mingw-x86_64.cmake" &&
    ninja -C "$BUILD/w64" "$@" >&2
}
build_w32() {
  configure_build w32 -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/mingw-i686.cmake" &&
    ninja -C "$BUILD/w32" "$@" >&2
}

# The shipped programs, apart from the test builds (build/w64, build/w32 keep their flags): -O2,
# stripped of symbols and debug information, and linked statically to the compiler's runtime
# (libgcc, libstdc++ and, with the posix compilers, winpthread), so that they need nothing but the
# system's own DLLs. check_shipped_exe proves the last two on the result.
RELEASE_FLAGS=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
               "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
               "-DCMAKE_EXE_LINKER_FLAGS=-s -static -static-libgcc -static-libstdc++")
build_release_w64() {
  configure_build release-w64 -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/mingw-x86_64.cmake" "${RELEASE_FLAGS[@]}" &&
    ninja -C "$BUILD/release-w64" -j2 "$@" >&2
}
build_release_w32() {
  configure_build release-w32 -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/mingw-i686.cmake" "${RELEASE_FLAGS[@]}" &&
    ninja -C "$BUILD/release-w32" -j2 "$@" >&2
}

# The DLLs a shipped program may import: the system's own, as every Windows from 7 on (the
# builds' _WIN32_WINNT) has them. msvcrt.dll is the C runtime mingw-w64 links against; the
# universal CRT (ucrtbase, api-ms-win-crt-*) is left out, as Windows 7 lacks it without an
# update. shell32, shlwapi, wininet, ole32, oleaut32 and comdlg32 are bound at first use today,
# but importing them would still need nothing beyond the system.
SHIPPED_DLLS=(kernel32.dll user32.dll gdi32.dll advapi32.dll comctl32.dll ntdll.dll msvcrt.dll
              shell32.dll shlwapi.dll wininet.dll ole32.dll oleaut32.dll comdlg32.dll)

# check_shipped_exe EXE: fails, naming why, unless EXE imports only SHIPPED_DLLS and carries
# no symbols and no debug sections.
check_shipped_exe() {
  local exe=$1 dll bad=0 dump
  dump=$(x86_64-w64-mingw32-objdump -p "$exe") || { echo "$exe: not a PE file" >&2; return 1; }
  # A dump this check cannot read must not pass as one that imports nothing.
  # Here-strings, not pipes: under pipefail a grep -q that stops at its first match fails the
  # writer into the pipe, and the pipeline with it.
  grep -qi 'DLL Name: kernel32.dll' <<<"$dump" || { echo "$exe: no import of KERNEL32.dll found" >&2; return 1; }
  while read -r dll; do
    if ! grep -qixF "$dll" <<<"$(printf '%s\n' "${SHIPPED_DLLS[@]}")"; then
      echo "$exe imports $dll" >&2
      bad=1
    fi
  done < <(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if grep -q ' \.debug_' <<<"$(x86_64-w64-mingw32-objdump -h "$exe")"; then
    echo "$exe has debug sections" >&2
    bad=1
  fi
  if ! grep -q 'no symbols' <<<"$(x86_64-w64-mingw32-objdump -t "$exe")"; then
    echo "$exe has a symbol table" >&2
    bad=1
  fi
  return $bad
}

# make_prefix DIR: a 64-bit Wine prefix, made once. The 32-bit build runs in it too, as a
# 32-bit program does on 64-bit Windows.
make_prefix() {
  local dir=$1
  if [ ! -f "$dir/system.reg" ]; then
    log "making Wine prefix $dir"
    mkdir -p "$dir"
    WINEPREFIX="$dir" WINEARCH=win64 wineboot -i >/dev/null 2>&1
    WINEPREFIX="$dir" wineserver -w
  fi
}

# make_scaled_prefix SRC DST DPI: a copy of the prefix SRC whose display scale is DPI (100 % is
# 96), for the tests of the windows at another scale. Wine reads the scale from LogPixels when a
# prefix's server starts.
make_scaled_prefix() {
  local src=$1 dst=$2 dpi=$3
  WINEPREFIX="$src" wineserver -w
  rm -rf "$dst"
  cp -a "$src" "$dst"
  WINEPREFIX="$dst" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX="$dst" /usr/lib/wine/wine64 reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX="$dst" wineserver -w
}

# ensure_display: use the current display, or start one virtual X server for the whole run
# (one server, so Wine's processes that outlive a program keep a live display).
ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
}

# cjk_fonts: Wine has no Chinese font of its own; point the usual Chinese face names at the
# system's CJK font so captions show glyphs instead of boxes. Needs WINEPREFIX.
cjk_fonts() {
  local cjk="WenQuanYi Micro Hei"
  fc-list | grep -q "WenQuanYi Micro Hei" || cjk="Noto Sans CJK SC"
  for face in "SimSun" "NSimSun" "宋体" "Microsoft YaHei" "微软雅黑" "SimHei" "黑体"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "$cjk" /f >/dev/null 2>&1
  done
  # Latin faces with Chinese captions (the scan-now button is Verdana) borrow the glyphs they
  # lack, as a Chinese Windows links its fonts.
  local file
  file=$(fc-list : file family | grep -m1 "$cjk" | cut -d: -f1)
  file=${file##*/}
  for face in "Verdana" "Tahoma" "Microsoft Sans Serif" "Arial"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d "$file,$cjk" /f >/dev/null 2>&1
  done
  wineserver -w
}

# make_big_prefix KEYS: build/big-prefix-KEYS, a 64-bit prefix whose registry
# bench/gen/big_registry.py grew to KEYS keys (12/7 as many values, 3,000 broken references),
# with the CJK fonts set first: made once, and again only when the generator changes. Its
# registry files as made are kept in pristine/ for reset_big_prefix.
make_big_prefix() {
  local keys=$1 dir="$BUILD/big-prefix-$1" stamp
  stamp="$(sha1sum "$TOP/bench/gen/big_registry.py" | cut -d' ' -f1) $keys"
  [ "$(cat "$dir/pristine/stamp" 2>/dev/null)" = "$stamp" ] && return 0
  log "making $dir: a registry of $keys keys (once)"
  rm -rf "$dir"
  make_prefix "$dir"
  (export WINEPREFIX="$dir"; cjk_fonts)
  python3 "$TOP/bench/gen/big_registry.py" "$dir" --keys "$keys" >&2 || return 1
  mkdir -p "$dir/pristine"
  cp "$dir"/*.reg "$dir/big-registry"*.txt "$dir/pristine/"
  printf '%s\n' "$stamp" >"$dir/pristine/stamp"
}

# The processor registry timings run on, the wineserver and the program alike (see on_bench_cpu).
# The build machine is a virtual machine: a wineserver round trip that wakes the other processor
# costs several times one that stays on the same one, and which of the two happens followed
# whatever else the machine did. With both on one processor the scan window's scan of 700,000
# keys took 23 to 28 s where it had taken 51 to 181 s, and a raw walk of 100,000 keys on an
# otherwise idle machine 3 to 4 s where it had taken 32 s.
BENCH_CPU=${BENCH_CPU:-0}
on_bench_cpu() { taskset -c "$BENCH_CPU" "$@"; }

# reset_big_prefix DIR: stops its wineserver, puts its registry files back as they were made
# (a run repairs values, and one that was killed may not have put them back) and starts the
# server to stay, on the bench processor. The server writes every file it loaded 30 s after it
# starts (with what the first program wrote); writing hundreds of MB holds every registry call
# for seconds, which no measurement may see, so this returns once that save is done. Later
# programs write nothing unless they change the registry. Needs WINEPREFIX=DIR; `wineserver -k`
# ends it.
reset_big_prefix() {
  local dir=$1 copied f
  wineserver -k 2>/dev/null || true
  wineserver -w
  cp "$dir"/pristine/*.reg "$dir/"
  copied=$(date +%s)
  on_bench_cpu wineserver -p300
  wine cmd /c exit >/dev/null 2>&1
  for _ in $(seq 180); do
    sleep 1
    for f in system user userdef; do
      [ "$(stat -c %Y "$dir/$f.reg")" -gt $((copied + 5)) ] || continue 2
    done
    break
  done
  sleep 2
}
