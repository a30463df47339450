# Shared by the many-files benchmarks (sourced): a tree of empty files.

# COUNT empty files in 1,000 folders below DIR/files, paths of about 25
# characters ("folder042/file000123.dat"), with DIR/orvex.txt (path=SHA-256)
# and DIR/sha256sum.txt listing them in folder order.
make_many_files() {
  local dir=$1 count=$2
  rm -rf "$dir"
  mkdir -p "$dir/files"
  python3 - "$dir" "$count" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
per_folder = count // 1000
with open(os.path.join(root, "orvex.txt"), "w") as own, open(os.path.join(root, "sha256sum.txt"), "w") as gnu:
    for folder in range(1000):
        name = f"folder{folder:03d}"
        os.mkdir(os.path.join(root, "files", name))
        for i in range(per_folder):
            path = f"{name}/file{folder * per_folder + i:06d}.dat"
            open(os.path.join(root, "files", path), "wb").close()
            own.write(f"{path}={empty}\n")
            gnu.write(f"{empty}  {path}\n")
PY
}

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# The counts the script was given after its first three arguments, into
# `counts`: 300,000 and 1,000,000 when none.
many_files_counts() {
  shift $(($# < 3 ? $# : 3))
  counts=("$@")
  if [ ${#counts[@]} -eq 0 ]; then counts=(300000 1000000); fi
}
