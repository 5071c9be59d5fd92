# Sourced by the demo scripts: a private network for each demo, the check of its fixed ports, and
# the kept snapshot folder with its index page.

# The launcher that gives a command a network of its own with the loopback up, as the tests use it.
private_network="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/private-network"

# Whether a network of its own can be had: not when the system refuses one (no user namespaces for
# an ordinary user), nor with TRELVO_PRIVATE_NETWORK=0 to share the machine's.
private_network_available() {
  [ "${TRELVO_PRIVATE_NETWORK:-1}" != 0 ] && "$private_network" --probe
}

# Runs the calling script again ($0 with its arguments) in a network namespace of its own with the
# loopback up, so its fixed ports never meet another run's; returns when no namespace can be made.
enter_private_network() {
  [ -n "${TRELVO_IN_PRIVATE_NETWORK:-}" ] && return 0
  private_network_available || return 0
  export TRELVO_IN_PRIVATE_NETWORK=1
  exec "$private_network" "$0" "$@"
}

# Whether something on this network listens on TCP port $1 of the loopback.
port_taken() {
  ! perl -MIO::Socket::INET -e '
    exit(IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0], Proto => "tcp",
      Listen => 1, ReuseAddr => 1) ? 0 : 1)' "$1"
}

# Exits 2 at once, naming the port and its holder when visible, when one of the ports is taken.
check_ports() {
  local name=$1 port holder busy=""
  shift
  for port in "$@"; do
    port_taken "$port" || continue
    holder=$(ss -Hltnp "sport = :$port" 2>/dev/null | grep -o 'users:(([^)]*))' | head -n 1 || true)
    echo "$name: port $port is already taken${holder:+ by $holder}; end that program and try again" >&2
    busy=1
  done
  [ -z "$busy" ] || exit 2
}

# The kept pictures: build/snapshots (or TRELVO_DEMO_SNAPSHOTS), each listed in steps.tsv with the
# step that took it and shown by index.html. A demo first drops its own earlier pictures.
snapshots_begin() {
  demo_name=$1
  kept_snapshots=${TRELVO_DEMO_SNAPSHOTS:-$2/snapshots}
  mkdir -p "$kept_snapshots"
  kept_snapshots=$(cd "$kept_snapshots" && pwd)
  rm -f "$kept_snapshots/$demo_name"-*.png
  snapshots_lock
  if [ -f "$kept_snapshots/steps.tsv" ]; then
    grep -v "^$demo_name-" "$kept_snapshots/steps.tsv" >"$kept_snapshots/steps.tsv.new" || true
    mv "$kept_snapshots/steps.tsv.new" "$kept_snapshots/steps.tsv"
  fi
  write_snapshot_index
  snapshots_unlock
}

# Demos run at once by the tests share the kept folder: its steps list and index are rewritten
# under a lock (descriptor 9).
snapshots_lock() {
  exec 9>>"$kept_snapshots/.lock"
  flock 9
}
snapshots_unlock() {
  flock -u 9
  exec 9>&-
}

# keep_snapshot PNG STEP: copies a picture into the kept folder and prints its new path.
keep_snapshot() {
  local source=$1 step=$2 name count
  # Counted from the folder: callers often run this in a subshell.
  count=$(find "$kept_snapshots" -maxdepth 1 -name "$demo_name-*.png" | wc -l)
  printf -v name '%s-%02d.png' "$demo_name" "$((count + 1))"
  cp "$source" "$kept_snapshots/$name"
  snapshots_lock
  printf '%s\t%s\n' "$name" "$step" >>"$kept_snapshots/steps.tsv"
  write_snapshot_index
  snapshots_unlock
  echo "$kept_snapshots/$name"
}

write_snapshot_index() {
  perl -e '
    my ($folder) = @ARGV;
    my @rows;
    if (open(my $in, "<", "$folder/steps.tsv")) {
      while (<$in>) { chomp; my ($file, $step) = split /\t/, $_, 2; push @rows, [$file, $step] if $file; }
    }
    my %order = ("demo" => 0, "program" => 1, "pagelayout" => 2, "prefpane" => 3);
    @rows = sort { my ($x) = $a->[0] =~ /^([a-z]+)/; my ($y) = $b->[0] =~ /^([a-z]+)/;
                   ($order{$x} // 9) <=> ($order{$y} // 9) or $a->[0] cmp $b->[0] } @rows;
    sub esc { my $t = shift; $t =~ s/&/&amp;/g; $t =~ s/</&lt;/g; $t =~ s/>/&gt;/g; $t =~ s/"/&quot;/g; $t }
    open(my $out, ">", "$folder/index.html.new") or die "index: $!\n";
    print $out "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Trelvo main job: snapshots</title>\n",
      "<style>body{font-family:sans-serif;background:#eee;color:#111}figure{display:inline-block;margin:12px;",
      "vertical-align:top;background:#fff;padding:8px}img{border:1px solid #999;max-width:640px}</style></head>\n",
      "<body><h1>What the main job showed</h1>\n";
    print $out "<p>No pictures yet.</p>\n" unless @rows;
    for my $row (@rows) {
      printf $out "<figure><img src=\"%s\" alt=\"%s\"><figcaption>%s: %s</figcaption></figure>\n",
        esc($row->[0]), esc($row->[1]), esc($row->[0]), esc($row->[1]);
    }
    print $out "</body></html>\n";
    close($out);
    rename("$folder/index.html.new", "$folder/index.html") or die "index: $!\n";' "$kept_snapshots"
}
