#!/bin/sh
# A publisher's signing command for ravenquill_add_installer's SIGN_COMMAND: signs the file given
# last in place with the certificate and key given first.
#   sign-with-osslsigncode.sh <cert.pem> <key.pem> <file>
set -eu
osslsigncode sign -certs "$1" -key "$2" -n "RQ Installer Test" -h sha256 -in "$3" -out "$3.signed" >/dev/null
mv -f "$3.signed" "$3"
