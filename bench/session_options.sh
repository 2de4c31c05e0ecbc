# Sourced by main_menu.sh and dialogue.sh before game_session.sh, with the usage comment's last
# line and the script's arguments: `. bench/session_options.sh LAST_USAGE_LINE "$@"`. Sets cpus,
# secs, only (-n: the first part only), song, diff and out; anything else prints the usage.
usage_end=$1
shift
cpus=0,1 secs=20 only= song=3 diff=1 out=$(mktemp -d)
OPTIND=1
while getopts c:t:ns:d:o: opt; do
  case $opt in
    c) cpus=$OPTARG ;; t) secs=$OPTARG ;; n) only=1 ;; s) song=$OPTARG ;; d) diff=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n "2,${usage_end}p" "$0"; exit 2 ;;
  esac
done
