#!/usr/bin/env bash
# A cluster of this machine alone for the scale-out tests, kept in one
# folder: its configuration, keys, state, spool, logs and process ids.
#
#   local-cluster.sh slurm DIR   munged, slurmctld and slurmd; DIR/slurm.conf
#   local-cluster.sh ssh DIR     sshd on a loopback port; DIR/ssh_config names
#                                the host "zarbet-test" with the key made here
#   local-cluster.sh stop DIR    stops what was started in DIR, by process id
#
# Starting needs root (the daemons run as root). A start waits until the
# daemons answer, and leaves a watchdog that stops them after ten minutes
# should the test itself be killed before its stop.
set -euo pipefail
what="$1"
dir="$(cd "$2" && pwd)"
export PATH="$PATH:/usr/sbin:/sbin"

# The pid file of each daemon, and the name its process must have before a
# stop signals it (a pid file outliving its process must not hit another).
daemons=(slurmd.pid:slurmd slurmctld.pid:slurmctld munged.pid:munged sshd.pid:sshd
         watchdog.pid:bash)

stop() {
  local entry file name pid i
  for entry in "${daemons[@]}"; do
    file="$dir/${entry%%:*}" name="${entry#*:}"
    [ -s "$file" ] || continue
    pid="$(cat "$file")"
    rm -f "$file"
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] || continue
    # The watchdog leads a process group of its own, with its sleep.
    [ "$name" = bash ] && pid="-$pid"
    kill -- "$pid" 2>/dev/null || continue
    for i in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
}

# A TCP port of the loopback address on which nothing listens now.
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
}

# Polls a command for at most $1 seconds.
wait_for() {
  local seconds="$1" i
  shift
  for i in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

fail() {
  echo "local-cluster.sh: $1" >&2
  for log in "$dir"/log/*; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  stop
  exit 1
}

watchdog() {
  setsid bash -c 'sleep 600; exec bash "$0" stop "$1"' "$0" "$dir" </dev/null >/dev/null 2>&1 &
  echo "$!" >"$dir/watchdog.pid"
}

start_slurm() {
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  chmod 700 "$dir/munge"
  head -c 1024 /dev/urandom >"$dir/munge/munge.key"
  chmod 400 "$dir/munge/munge.key"
  munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/socket" \
    --pid-file="$dir/munged.pid" --log-file="$dir/log/munged.log" --seed-file="$dir/munge/seed" ||
    fail "munged did not start"
  wait_for 10 test -S "$dir/munge/socket" || fail "munged made no socket"

  local node ctld_port slurmd_port
  node="$(hostname -s)"
  ctld_port="$(free_port)"
  slurmd_port="$(free_port)"
  [ "$slurmd_port" != "$ctld_port" ] || slurmd_port=$((ctld_port + 1))
  cat >"$dir/slurm.conf" <<EOF
ClusterName=zarbet-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF="$dir/slurm.conf"
  slurmctld -i -f "$SLURM_CONF" || fail "slurmctld did not start"
  slurmd -N "$node" -f "$SLURM_CONF" || fail "slurmd did not start"
  watchdog
  node_idle() { [ "$(sinfo -h -n "$node" -o %t)" = idle ]; }
  wait_for 60 node_idle || fail "the node did not come up"
}

start_ssh() {
  mkdir -p "$dir/log"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/user_key"
  cp "$dir/user_key.pub" "$dir/authorized_keys"
  local port
  port="$(free_port)"
  cat >"$dir/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd.pid
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 100
MaxSessions 100
EOF
  cat >"$dir/ssh_config" <<EOF
Host zarbet-test
  HostName 127.0.0.1
  Port $port
  User root
  IdentityFile $dir/user_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
EOF
  # sshd's own empty folder for its unprivileged child.
  mkdir -p /run/sshd
  "$(command -v sshd)" -f "$dir/sshd_config" -E "$dir/log/sshd.log" || fail "sshd did not start"
  watchdog
  wait_for 10 ssh -F "$dir/ssh_config" zarbet-test true || fail "no ssh login to this machine"
}

case "$what" in
  slurm) start_slurm ;;
  ssh) start_ssh ;;
  stop) stop ;;
  *)
    echo "usage: $0 slurm|ssh|stop DIR" >&2
    exit 2
    ;;
esac
