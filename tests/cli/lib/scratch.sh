# Sourced by the command-line tests that work in a scratch folder of their own,
# with the test's first argument the build folder. Sets:
#   build, rts, voc2wav   the build folder and the two programs in it
#   t                     a private folder, the current one; it goes at exit
#   fail TEXT             counts a failed check ($failed) and goes on
#   VOC                   printf's text of a tiny 8-bit VOC the game plays
#   le32 N                as lib/bytes.sh has it
source "$(dirname "${BASH_SOURCE[0]}")/bytes.sh"
build=$(cd "${1:?usage: $(basename "$0") BUILD_DIR}" && pwd)
rts=$build/vorlix-rts
voc2wav=$build/vorlix-voc2wav
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
cd "$t" || exit 1
VOC='Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01\x06\x00\x00\x83\x00\x80\x81\x82\x83\x00'
