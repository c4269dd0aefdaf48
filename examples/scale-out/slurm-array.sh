#!/usr/bin/env bash
# One big raw file on a Slurm cluster: one array task per shard, then the
# merge as a job that waits for the whole array.
#
#   job=$(sbatch --parsable --array=1-16 examples/scale-out/slurm-array.sh)
#   sbatch --dependency=afterok:"$job" examples/scale-out/merge.sh 16
#
# The array must run from 1 to N (its task count): task k is shard k of N.
# Submit from the folder of weather.inp (the shared file system); set
# ZARBET to zarbet's path when it is not on the PATH of the nodes.
# --strict makes a warning fail its task, so that the merge, which waits
# for the whole array to succeed, does not run on a wrong met file.
#SBATCH --job-name=zarbet
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=shard-%a.stdout
#SBATCH --error=shard-%a.stderr
set -euo pipefail
k=$((SLURM_ARRAY_TASK_ID))
n=$SLURM_ARRAY_TASK_COUNT
"${ZARBET:-zarbet}" --strict --shard "$k/$n" -o "shard-$k.met" --log "shard-$k.log" weather.inp
