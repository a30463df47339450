#!/usr/bin/env bash
# Certificates for the download tests' TLS servers, made fresh in DIR:
#   ca.pem             a certificate authority of the tests' own (trusted by no system)
#   good.pem           key and certificate for 127.0.0.1, issued by it
#   expired.pem        the same, but valid only for a day in 2020
#   other-name.pem     the same, but for the name other.invalid
#   test-certificates.sh DIR
set -euo pipefail
dir=$(realpath -m "$1")
mkdir -p "$dir/ca-db"
cd "$dir"
: >ca-db/index.txt
echo 01 >ca-db/serial
cat >ca.cnf <<CNF
[ca]
default_ca = test_ca
[test_ca]
dir = $dir/ca-db
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = \$dir
certificate = $dir/ca.pem
private_key = $dir/ca.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = copy
[anything]
commonName = supplied
[server]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
CNF
quiet() { "$@" >/dev/null 2>&1 || { echo "test-certificates.sh: failed: $*" >&2; "$@" >&2; exit 1; }; }
quiet openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -subj "/CN=Orvex test authority" -days 3650 \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
issue() {  # NAME SUBJECT_ALT_NAME DATE_OPTIONS...
  local name=$1 alt=$2
  shift 2
  quiet openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=${alt#*:}" \
    -addext "subjectAltName=$alt"
  quiet openssl ca -batch -config ca.cnf -extensions server -in "$name.csr" -out "$name.crt" -notext "$@"
  cat "$name.key" "$name.crt" >"$name.pem"
}
issue good IP:127.0.0.1 -days 3650
issue expired IP:127.0.0.1 -startdate 20200101000000Z -enddate 20200102000000Z
issue other-name DNS:other.invalid -days 3650
