#!/usr/bin/env bash
# qnfilter end to end. Usage:
#   qnfilter_test.sh QNFILTER GROUP [SHRINK_SHIM [SPLICER [REFUSE [OUTLET [INTERRUPT_SHIM]]]]]
# GROUP: roundtrip | chain | errors | output | replace | shrink | trace | fallback | signal.
# Prints every failed check; exits 1 if any.
set -u
qnfilter=$(realpath "$1")
group=$2
shim=${3:+$(realpath "$3")}
splicer=${4:+$(realpath "$4")}
refuse=${5:+$(realpath "$5")}
outlet=${6:+$(realpath "$6")}
interrupt=${7:+$(realpath "$7")}
# The sanitizers' runtime wants to come first; the shims only wrap pread and mmap.
preload_options=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# expect STATUS STDERR-PATTERN COMMAND...: runs COMMAND, checks its status and standard error.
expect() {
  local status=$1 pattern=$2
  shift 2
  "$@" >out 2>err
  local got=$?
  [ "$got" -eq "$status" ] || fail "$* exited $got, not $status"
  grep -qE -- "$pattern" err || fail "$*: standard error '$(cat err)' lacks /$pattern/"
}

# Bytes of every value, zero bytes, long runs and the escape byte 100 ('d').
make_binary() {
  LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 40000; i++) {
      r = int(rand() * 10); v = (r < 3) ? 0 : (r < 5 ? 100 : int(rand() * 256));
      n = (r % 2) ? 1 : 1 + int(rand() * 600);
      for (j = 0; j < n; j++) printf "%c", v } }' >"$1"
}

roundtrip() {
  make_binary binary
  head -c 300 /dev/zero >>binary
  "$qnfilter" -q binary >compressed || fail "compress of a binary file"
  "$qnfilter" -q -d compressed | cmp -s - binary || fail "uncompress of a binary file"
  [ "$(wc -l <compressed)" -eq 1 ] || fail "compressed output is not one line"
  LC_ALL=C grep -qvE '^[0-9A-F]*$' compressed && fail "compressed output holds other characters"
  "$qnfilter" -q <binary | "$qnfilter" -q -d - | cmp -s - binary || fail "through pipes"
  cat binary | "$qnfilter" -q | cmp -s - compressed || fail "pipe input differs from a file"
  "$qnfilter" -q binary | cmp -s - compressed || fail "a pipe gets other digits than a file"

  [ "$(printf a | "$qnfilter" -q)" = 89 ] || fail "golden vector a"
  [ "$(printf 'Hello, world!\n' | "$qnfilter" -q)" = A43DA89F03BD63F65F8820E001E3 ] ||
    fail "golden vector Hello"
  printf 'A43DA\n89F03 BD63F6\r\n5F8820E001E3' | "$qnfilter" -d >restored
  printf 'Hello, world!\n' | cmp -s - restored || fail "uncompress of broken lines"

  : >empty
  for option in "" -d; do
    "$qnfilter" $option empty >out 2>err || fail "empty input $option fails"
    [ -s out ] && fail "empty input $option gives output"
  done

  printf 'BBBBBC' | "$qnfilter" >out 2>err
  grep -qx 'taux de compression : .* % ' err || fail "report line missing on standard error"
  grep -q taux out && fail "report line mixed into the data"
  printf 'BBBBBC' | "$qnfilter" -q >out 2>err
  [ -s err ] && fail "-q still reports: $(cat err)"
  "$qnfilter" -q -d compressed >/dev/null 2>err
  [ -s err ] && fail "uncompress reports: $(cat err)"
}

# The streaming paths give what the editor's chain (--trace runs it) gives, report line and
# all, from a file and from a pipe, for bytes and for compressed text clean or not.
chain() {
  make_binary binary
  head -c 3000 binary >bytes
  printf 'Hello, world!\n' >hello
  "$qnfilter" -q bytes | fold -w 61 | tr 'A-F' 'a-f' >noisy
  printf '0x41G6zz6G4142 -+.,64FF0764' >odd
  local file options
  for file in bytes hello noisy odd; do
    for options in "" -d; do
      "$qnfilter" --trace $options "$file" >expected 2>expected-err
      "$qnfilter" $options "$file" >got 2>got-err
      cmp -s got expected || fail "$options $file: the stream differs from the chain"
      cmp -s got-err expected-err || fail "$options $file: report '$(cat got-err)'"
      "$qnfilter" $options <"$file" >got 2>got-err
      cmp -s got expected || fail "$options $file: from a pipe the stream differs"
      cmp -s got-err expected-err || fail "$options $file: from a pipe, report '$(cat got-err)'"
      "$qnfilter" $options "$file" 2>got-err | cat >got
      cmp -s got expected || fail "$options $file: to a pipe the stream differs"
      cmp -s got-err expected-err || fail "$options $file: to a pipe, report '$(cat got-err)'"
    done
  done
}

errors() {
  expect 1 '^qnfilter: missing: No such file or directory$' "$qnfilter" missing
  expect 1 '^qnfilter: \.: Is a directory$' "$qnfilter" .
  expect 1 '^qnfilter: \.: Is a directory$' "$qnfilter" -d .
  echo x >secret
  chmod 000 secret
  if [ "$(id -u)" -ne 0 ]; then
    expect 1 '^qnfilter: secret: Permission denied$' "$qnfilter" secret
  fi
  truncate -s 3G huge
  expect 1 '^qnfilter: huge: input too large for the chain$' "$qnfilter" huge
  # Escapes that expand past what the chain holds: refused before a byte is written.
  awk 'BEGIN { for (i = 0; i < 8500000; i++) printf "64FF01" }' >expands
  printf 'old\n' >kept
  expect 1 '^qnfilter: expands: input too large for the chain$' "$qnfilter" -d -o kept expands
  [ "$(cat kept)" = old ] || fail "a refused expansion touched the output"
  expect 1 '^qnfilter: standard input: input too large for the chain$' \
    bash -c '"$0" -d <"$1"' "$qnfilter" expands
  [ -s out ] && fail "a refused expansion wrote $(wc -c <out) bytes"
  expect 2 "unrecognized option '--bogus'" "$qnfilter" --bogus
  expect 2 "invalid option -- 'x'" "$qnfilter" -x
  expect 2 "option requires an argument -- 'o'" "$qnfilter" -o
  expect 2 "option '--output' requires an argument" "$qnfilter" --output
  expect 2 "extra operand 'b'" "$qnfilter" a b
  grep -q -- "Try 'qnfilter --help'" err || fail "no usage hint"
  printf a >a
  expect 1 '^qnfilter: standard output: No space left on device$' \
    bash -c '"$0" -q a >/dev/full' "$qnfilter"
  # A device of the test's own (making one takes root): a bug may not replace /dev/full.
  local full=
  mknod full c 1 7 2>/dev/null && full=full
  [ -n "$full" ] && expect 1 '^qnfilter: full: No space left on device$' "$qnfilter" -q -o full a
  # An output that fails while the file is still being read, a pipe whose reader left
  # (SIGPIPE ignored): each stops the run with its reason. Digits enough to outgrow the pipe.
  seq 1 400000 >numbers
  [ -n "$full" ] &&
    expect 1 '^qnfilter: full: No space left on device$' "$qnfilter" -q -o full numbers
  [ -n "$full" ] && { [ -c full ] || fail "the device was replaced"; }
  expect 1 '^qnfilter: standard output: No space left on device$' \
    bash -c '"$0" -q "$1" >/dev/full' "$qnfilter" numbers
  expect 1 '^qnfilter: standard output: Broken pipe$' \
    bash -c 'trap "" PIPE; "$0" -q "$1" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}"' \
    "$qnfilter" numbers
  expect 1 '^qnfilter: standard output: Broken pipe$' \
    bash -c 'trap "" PIPE; "$0" -q <"$1" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}"' \
    "$qnfilter" numbers
  "$qnfilter" --help | grep -q '^Usage: qnfilter \[OPTION\]... \[FILE\]' || fail "--help"
  "$qnfilter" --version | grep -qE '^qnfilter \(qn\) [0-9.]+$' || fail "--version"
}

output() {
  make_binary binary
  "$qnfilter" -q -o new binary || fail "-o a new file"
  "$qnfilter" -q binary | cmp -s - new || fail "-o writes what standard output gets"
  printf 'old\n' >kept
  chmod 640 kept
  expect 1 'missing: No such file' "$qnfilter" -q -o kept missing
  [ "$(cat kept)" = old ] || fail "a failed run touched the existing output"
  "$qnfilter" -q -o kept binary || fail "-o over an existing file"
  cmp -s kept new || fail "existing output not replaced"
  [ "$(stat -c %a kept)" = 640 ] || fail "replacing lost the file's mode"
  ln -s kept link
  "$qnfilter" -q -o link -d kept || fail "-o through a link"
  [ -L link ] || fail "the link was replaced by a file"
  cmp -s kept binary || fail "the link's target was not written"
  # A file size limit makes the write fail half way: nothing may be left behind.
  printf 'old\n' >limited
  (ulimit -f 8; "$qnfilter" -q -o limited binary) 2>err
  [ $? -eq 1 ] || fail "a failed write did not give status 1"
  grep -q '^qnfilter: limited: File too large$' err || fail "write error: $(cat err)"
  [ "$(cat limited)" = old ] || fail "a failed write touched the existing output"
  (ulimit -f 8; "$qnfilter" -q -o fresh binary) 2>/dev/null
  [ -e fresh ] && fail "a failed write left the new output"
  ls -A | grep -q '^\.qnf-' && fail "temporary files left: $(ls -A)"
  expect 1 '^qnfilter: nofolder/out: No such file or directory$' \
    "$qnfilter" -q -o nofolder/out binary
  if mknod null c 1 3 2>/dev/null; then
    "$qnfilter" -q -o null binary || fail "-o a device"
    [ -c null ] || fail "the device was replaced"
  fi
  # A link to nothing is refused, not replaced by a file, and its target is not made.
  ln -s nowhere dangling
  expect 1 '^qnfilter: dangling: dangling symbolic link$' "$qnfilter" -q -o dangling binary
  [ -L dangling ] || fail "the dangling link was replaced"
  [ -e nowhere ] && fail "the dangling link's target was made"
  mkfifo pipe
  (cat pipe >from-pipe &)
  "$qnfilter" -q -o pipe binary || fail "-o a named pipe"
  sleep 0.2
  [ -p pipe ] || fail "the named pipe was replaced"
  cmp -s from-pipe new || fail "the named pipe did not get the output"
  # Tens of megabytes through a pipe, both ways, as a file gets them; and to a reader that
  # splices the pipe onward and reads what it moved only after what came next.
  seq 1 2500000 >numbers
  "$qnfilter" -q -o numbers.qn numbers
  "$qnfilter" -q numbers | cmp -s - numbers.qn || fail "megabytes of digits through a pipe"
  "$qnfilter" -q -d numbers.qn | cmp -s - numbers || fail "megabytes of bytes through a pipe"
  if [ -n "$splicer" ]; then
    "$qnfilter" -q numbers | "$splicer" | cmp -s - numbers.qn ||
      fail "a reader that splices the pipe onward got other digits"
    "$qnfilter" -q -d numbers.qn | "$splicer" | cmp -s - numbers ||
      fail "a reader that splices the pipe onward got other bytes"
  fi
}

# What -o keeps of the file it replaces: the permission bits, never setuid, setgid or sticky.
replace() {
  printf 'a' >in
  local before after
  while read -r before after; do
    printf 'old\n' >target
    chmod "$before" target
    "$qnfilter" -q -o target in || fail "-o over a file of mode $before"
    [ "$(stat -c %a target)" = "$after" ] ||
      fail "mode $before became $(stat -c %a target), not $after"
  done <<'MODES'
640 640
755 755
4755 755
2750 750
1777 777
6711 711
MODES
  # The temporary name stays short, so the longest names a folder allows can be replaced.
  local length name
  for length in 245 255; do
    name=$(printf '%*s' "$length" '' | tr ' ' n)
    "$qnfilter" -q -o "$name" in || fail "-o a $length-character name"
    "$qnfilter" -q -o "$name" in || fail "-o over a $length-character name"
    [ "$(cat "$name" 2>/dev/null)" = 89 ] || fail "the $length-character output is wrong"
  done
  ls -A | grep -q '^\.qnf-' && fail "temporary files left: $(ls -A)"
  # Durable: the temporary is synced before the rename, its folder after it.
  # (LeakSanitizer cannot run under ptrace: the sanitizer build checks leaks elsewhere.)
  if command -v strace >/dev/null; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -e trace=fsync,fdatasync,rename,renameat,renameat2 -o calls \
      "$qnfilter" -q -o target in || fail "-o under strace"
    grep -oE '^[0-9]+ +(fsync|fdatasync|rename[a-z0-9]*)' calls | awk '{ print $2 }' \
      | tr '\n' ' ' >order
    grep -qE '^f(data)?sync rename[a-z0-9]* f(data)?sync $' order ||
      fail "sync, rename, sync expected; the calls were: $(cat order)"
  fi
}

# An input that shrinks while it is read is an error naming it, never a crash (SIGBUS) or
# a result made of what was left. The shim truncates it right after the first read.
shrink() {
  [ -n "$shim" ] || { fail "no shrink shim given"; return; }
  local options
  while read -r options; do
    head -c $((4 << 20)) /dev/zero | tr '\0' a >big
    printf 'old\n' >kept
    LD_PRELOAD=$shim ASAN_OPTIONS=$preload_options "$qnfilter" -q $options big >out 2>err
    local status=$?
    [ "$status" -eq 1 ] || fail "$options: a shrinking input gave status $status"
    grep -qx 'qnfilter: big: file shrank while it was read' err ||
      fail "$options: standard error was '$(cat err)'"
    [ "$(cat kept)" = old ] || fail "$options: the output file was replaced"
    ls -A | grep -q '^\.qnf-' && fail "$options: temporary files left: $(ls -A)"
    head -c $((4 << 20)) /dev/zero | tr '\0' a >big
    LD_PRELOAD=$shim ASAN_OPTIONS=$preload_options "$qnfilter" -q $options big 2>err |
      cat >/dev/null
    status=${PIPESTATUS[0]}
    [ "$status" -eq 1 ] || fail "$options: a shrinking input gave status $status to a pipe"
    grep -qx 'qnfilter: big: file shrank while it was read' err ||
      fail "$options: to a pipe, standard error was '$(cat err)'"
  done <<'OPTIONS'

-o kept
-d
-d -o kept
OPTIONS
}

trace() {
  printf 'trace me' >in
  "$qnfilter" -q in >/dev/null
  [ -e logfile.log ] && fail "a log without --trace"
  "$qnfilter" -q --trace in >/dev/null || fail "--trace run"
  [ "$(grep -c '^>> Filter ' logfile.log)" -eq 5 ] || fail "trace lacks the five stages"
  grep -q '^>> Filter HEXA >>$' logfile.log || fail "trace lacks HEXA"
}

# Random bytes, and bytes of long runs: with -d, text of 2 MiB and more whose pieces do not
# fill the pipe's pages evenly; and numbers enough for Compress to run its threads. Their
# digits are those a file gets (which the chain group holds to the chain's; the chain's trace
# of megabytes takes too long here), and the chain restores the bytes from them.
make_large() {
  LC_ALL=C awk 'BEGIN { srand(11); for (i = 0; i < 2300000; i++) printf "%c", int(rand() * 256) }' \
    >random
  make_binary runs
  seq 1 1500000 >numbers
  local file
  for file in random runs numbers; do
    "$qnfilter" -q -o "$file.qn" "$file"
    "$qnfilter" -q --trace -d "$file.qn" | cmp -s - "$file" || fail "the chain does not restore $file"
  done
}

# Every way of writing a pipe, or what stands for one, gives the same bytes: the system
# refusing the calls that give it pages or widen it (as sandboxes and older kernels do, at the
# first call or after a partial one), a socket, a pipe that does not block, a slow reader, a
# reader that splices onward.
fallback() {
  [ -n "$refuse" ] && [ -n "$outlet" ] || { fail "no refuse or outlet helper given"; return; }
  make_large
  local file way reader
  # taken READER COMMAND...: runs COMMAND with its output taken by READER into "got"; the
  # status is COMMAND's.
  taken() {
    local reader=$1
    shift
    case $reader in
      cat) "$@" 2>err | cat >got; return "${PIPESTATUS[0]}" ;;
      splicer) "$@" 2>err | "$splicer" >got; return "${PIPESTATUS[0]}" ;;
      *) "$outlet" "$reader" "$@" 2>err >got ;;
    esac
  }
  while read -r way; do
    for file in random runs numbers; do
      for reader in cat splicer socket nonblock slow; do
        taken $reader $way "$qnfilter" -q "$file" ||
          fail "$way, $reader: compress of $file gave $?: $(cat err)"
        cmp -s got "$file.qn" || fail "$way, $reader: compress of $file differs from a file's"
        taken $reader $way "$qnfilter" -q -d "$file.qn" ||
          fail "$way, $reader: -d of $file gave $?: $(cat err)"
        cmp -s got "$file" || fail "$way, $reader: -d of $file differs from the chain"
      done
      # From a pipe too, which is held whole before it is written.
      $way "$qnfilter" -q <"$file" | cat >got
      cmp -s got "$file.qn" || fail "$way: compress of piped $file differs from a file's"
      $way "$qnfilter" -q -d <"$file.qn" | cat >got
      cmp -s got "$file" || fail "$way: -d of piped $file differs from the chain"
    done
    # A reader that leaves, and a full device: each is an error naming the output.
    expect 1 '^qnfilter: standard output: Broken pipe$' bash -c \
      'trap "" PIPE; $0 "$1" -q -d "$2" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}"' \
      "$way" "$qnfilter" random.qn
    expect 1 '^qnfilter: standard output: No space left on device$' \
      bash -c '$0 "$1" -q "$2" >/dev/full' "$way" "$qnfilter" random
  done <<WAYS
env
$refuse 38 vmsplice
$refuse 22 vmsplice
$refuse 1 vmsplice
$refuse 1 pipesize
WAYS
}

# A signal while the output file is written leaves the old file as it was and no temporary
# behind, whether the file system gives unnamed files or not; one that the signal's handler
# cannot catch (KILL) too where it does.
signal() {
  [ -n "$interrupt" ] && [ -n "$refuse" ] || { fail "no interrupt shim or refuse helper"; return; }
  seq 1 1500000 >numbers  # large enough to be read a piece at a time
  "$qnfilter" -q numbers >numbers.qn
  local number way options in at status
  while read -r number way; do
    for options in "" -d; do
      # Far enough into the file that the output is open: to compress, the reader is at most
      # 17 reads ahead; to restore, a first pass reads all the file's 64 KiB pieces.
      in=numbers
      at=40
      [ "$options" = -d ] && in=numbers.qn && at=$(($(stat -c %s numbers.qn) / 65536 + 10))
      printf 'old\n' >kept
      QNF_SIGNAL_AT=$at QNF_SIGNAL=$number LD_PRELOAD=$interrupt ASAN_OPTIONS=$preload_options \
        $way "$qnfilter" -q $options -o kept "$in" 2>err
      status=$?
      [ "$status" -eq $((128 + number)) ] ||
        fail "$way $options: signal $number gave status $status: $(cat err)"
      [ "$(cat kept)" = old ] || fail "$way $options: signal $number touched the output"
      ls -A | grep -q '^\.qnf-' && fail "$way $options: signal $number left $(ls -A | grep qnf)"
      rm -f .qnf-*
    done
  done <<WAYS 2>/dev/null
15 env
2 env
1 env
10 env
9 env
15 $refuse 95 tmpfile
2 $refuse 95 tmpfile
14 $refuse 95 tmpfile
WAYS
  # A signal that whoever started qnfilter ignores stays ignored.
  printf 'old\n' >kept
  (trap '' TERM; QNF_SIGNAL_AT=40 QNF_SIGNAL=15 LD_PRELOAD=$interrupt \
     ASAN_OPTIONS=$preload_options "$qnfilter" -q -o kept numbers) || fail "an ignored TERM ended the run"
  cmp -s kept numbers.qn || fail "a run that ignored TERM wrote other digits"
  ls -A | grep -q '^\.qnf-' && fail "temporary files left: $(ls -A)"
}

"$group"
[ "$failures" -eq 0 ] && echo "qnfilter $group: all passed"
[ "$failures" -eq 0 ]
