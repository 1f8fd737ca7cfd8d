# Sourced by the command-line tests that write bank bytes themselves.
#   le32 N   the four bytes of N, lowest first, on standard output
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
